#include "platform/standin/res_file.h"

#include <gtest/gtest.h>

#include "tests/standin/test_files.h"

namespace {

using standin::FindResourceData;
using standin::ListResources;
using standin::OrdinalName;
using standin::ResourceEntry;
using standin::ResourceFormatError;
using standin::TextName;

// A string block's size: sixteen length words and the texts' UTF-16 units.
constexpr size_t BlockBytes(size_t units) { return (16 + units) * 2; }

TEST(ResFile, ListsTheTitleBlocksOfColorCharacterize) {
    const auto bytes = ReadFileBytes(ORMEL_01_RES);
    const auto entries = ListResources(bytes);
    ASSERT_EQ(entries.size(), 2u);
    const uint16_t languages[] = {1033, 1041};
    const size_t sizes[] = {BlockBytes(18), BlockBytes(5)};  // "Color Characterize", "色特徴抽出"
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(entries[i].type.isOrdinal);
        EXPECT_EQ(entries[i].type.ordinal, standin::kResourceTypeString);
        EXPECT_TRUE(entries[i].name.isOrdinal);
        EXPECT_EQ(entries[i].name.ordinal, 1);
        EXPECT_EQ(entries[i].language, languages[i]);
        EXPECT_EQ(entries[i].memoryFlags, 0x1030);  // moveable, pure, discardable
        EXPECT_EQ(entries[i].data.size(), sizes[i]);
        // String 1 is the second of the block: slot 0 empty, then its length.
        ASSERT_GE(entries[i].data.size(), 4u);
        EXPECT_EQ(entries[i].data[0] | entries[i].data[1] << 8, 0);
        EXPECT_EQ(entries[i].data[2] | entries[i].data[3] << 8, i == 0 ? 18 : 5);
    }
}

TEST(ResFile, FindsByTypeNameAndLanguageWithFallback) {
    const auto bytes = ReadFileBytes(ORMEL_01_RES);
    const auto string = OrdinalName(standin::kResourceTypeString);
    struct Case {
        uint16_t type;
        uint16_t name;
        uint16_t language;
        size_t expectedSize;  // 0: not found
    } cases[] = {
        {6, 1, 1033, BlockBytes(18)},
        {6, 1, 1041, BlockBytes(5)},
        {6, 1, 2052, BlockBytes(18)},  // no Chinese and no neutral block: English
        {6, 1, 0, BlockBytes(18)},
        {6, 2, 1033, 0},
        {5, 1, 1033, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.name << "/" << c.language);
        const auto found = FindResourceData(bytes, OrdinalName(c.type), OrdinalName(c.name), c.language);
        EXPECT_EQ(found ? found->size() : 0, c.expectedSize);
    }
    const auto japanese = FindResourceData(bytes, string, OrdinalName(1), 1041);
    const auto listed = ListResources(bytes)[1].data;
    ASSERT_TRUE(japanese);
    EXPECT_EQ(japanese->data(), listed.data());
}

TEST(ResFile, NamesMatchWithoutRegardToCase) {
    const auto bytes = ReadFileBytes(FIXTURE_RES);
    const auto dialog = OrdinalName(standin::kResourceTypeDialog);
    EXPECT_TRUE(FindResourceData(bytes, dialog, TextName(u"sampledlg"), 1033));
    EXPECT_TRUE(FindResourceData(bytes, dialog, TextName(u"SampleDlg"), 1033));
    EXPECT_FALSE(FindResourceData(bytes, dialog, TextName(u"SAMPLEDL"), 1033));
    EXPECT_FALSE(FindResourceData(bytes, dialog, TextName(u"SAMPLEDLGS"), 1033));
    EXPECT_FALSE(FindResourceData(bytes, dialog, OrdinalName(1), 1033));
    // A string name never matches an ordinal type.
    EXPECT_FALSE(FindResourceData(bytes, TextName(u"DIALOG"), TextName(u"SAMPLEDLG"), 1033));
}

TEST(ResFile, FallbackPrefersNeutralThenEnglishThenAnyLanguage) {
    const auto bytes = ReadFileBytes(FIXTURE_RES);
    const auto string = OrdinalName(standin::kResourceTypeString);
    const auto languageOf = [&](uint16_t block, uint16_t language) -> int {
        const auto found = FindResourceData(bytes, string, OrdinalName(block), language);
        if (!found) return -1;
        for (const ResourceEntry& entry : ListResources(bytes))
            if (entry.data.data() == found->data()) return entry.language;
        return -2;
    };
    EXPECT_EQ(languageOf(1, 1041), 1041);
    EXPECT_EQ(languageOf(1, 1031), 1033);   // block 1: English and Japanese only
    EXPECT_EQ(languageOf(32, 1041), 0);     // block 32 (string 500): neutral and English
    EXPECT_EQ(languageOf(32, 1033), 1033);
    EXPECT_EQ(languageOf(19, 1041), 1031);  // block 19 (string 300): German only
    EXPECT_EQ(languageOf(3, 1033), -1);
}

TEST(ResFile, RejectsDamagedImages) {
    const auto bytes = ReadFileBytes(ORMEL_01_RES);
    const auto whole = ListResources(bytes);
    // Every cut either ends on an entry boundary and lists the entries before
    // it, or is reported; none is read past its end (each cut is a block of
    // its own, so the sanitizer sees any overrun).
    for (size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
        try {
            const auto entries = ListResources(cut);
            ASSERT_LE(entries.size(), whole.size());
            for (size_t i = 0; i < entries.size(); ++i)
                EXPECT_EQ(entries[i].data.size(), whole[i].data.size());
        } catch (const ResourceFormatError&) {
        }
    }
    auto wrongHeaderSize = bytes;
    wrongHeaderSize[32 + 4] += 2;  // the first real entry's header size
    EXPECT_THROW(ListResources(wrongHeaderSize), ResourceFormatError);
    auto oversizedData = bytes;
    oversizedData[32 + 3] = 0x7F;  // its data size, far past the end
    EXPECT_THROW(ListResources(oversizedData), ResourceFormatError);
    const std::vector<uint8_t> zeros(64, 0);  // no leading empty entry
    EXPECT_THROW(ListResources(zeros), ResourceFormatError);
    EXPECT_THROW(ListResources(ReadFileBytes(ORMEL_01_MODULE)), ResourceFormatError);
}

}  // namespace
