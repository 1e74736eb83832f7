/*
 * Compares a compiled resource file with a caller's table, field by field. CheckResources reads
 * the bytes once, checks the title string in both languages, then counts the dialogs and passes
 * the same bytes to CheckDialog for each expected dialog. CheckDialog picks the template by
 * language and matches controls by position, so the table must list them in template order. A
 * failed ASSERT leaves just the function it is in, so one bad dialog doesn't stop the next from
 * being checked.
 */
#include "tests/resources/resource_check.h"

#include <gtest/gtest.h>

#include <codecvt>
#include <fstream>
#include <iterator>
#include <locale>

#include "platform/standin/dialog_template.h"
#include "platform/standin/res_file.h"
#include "platform/standin/string_table.h"

namespace {

std::string Utf8(const std::u16string& text) {
    std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t> convert;
    return convert.to_bytes(text);
}

// A file that can't be opened yields an empty vector, which CheckResources reports together with
// the path.
std::vector<uint8_t> ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An ordinal 5 becomes "#5" and a name with empty text becomes "", so one string comparison covers
// both kinds.
std::string NameOf(const standin::ResourceName& name) {
    return name.isOrdinal ? "#" + std::to_string(name.ordinal) : Utf8(name.text);
}

void CheckDialog(const std::vector<uint8_t>& res, const ExpectedDialog& e) {
    SCOPED_TRACE("dialog in language " + std::to_string(e.language));
    std::vector<standin::ResourceEntry> dialogs;
    for (const auto& entry : standin::ListResources(res))
        if (entry.type.isOrdinal && entry.type.ordinal == standin::kResourceTypeDialog &&
            entry.language == e.language)
            dialogs.push_back(entry);
    // Must be an ASSERT: dialogs[0] is read next, and a second template in the same language would
    // make the choice ambiguous.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(NameOf(dialogs[0].name), "SAMPLEDLG");
    const standin::DialogTemplate t = standin::ReadDialogTemplate(dialogs[0].data);
    EXPECT_EQ(t.style, 0x90C800C0u);
    EXPECT_EQ(t.exStyle, 0u);
    EXPECT_EQ(Utf8(t.caption), e.caption);
    EXPECT_EQ((std::vector<int>{t.x, t.y, t.cx, t.cy}), (std::vector<int>{e.x, e.y, e.cx, e.cy}));
    EXPECT_EQ(Utf8(t.typeface), e.typeface);
    EXPECT_EQ(t.pointSize, 12);
    EXPECT_EQ(t.weight, 0);
    EXPECT_EQ(t.italic, 0);
    EXPECT_EQ(t.charset, 1);
    EXPECT_EQ(NameOf(t.menu), "");
    EXPECT_EQ(NameOf(t.windowClass), "");
    // Stops here on a different count, because the loop indexes t.items by the table's positions.
    ASSERT_EQ(t.items.size(), e.controls.size());
    for (size_t i = 0; i < e.controls.size(); ++i) {
        const auto& item = t.items[i];
        const ExpectedControl& c = e.controls[i];
        SCOPED_TRACE("control " + std::to_string(i) + " id " + std::to_string(c.id));
        EXPECT_EQ(item.id, c.id);
        EXPECT_TRUE(item.windowClass.isOrdinal);
        EXPECT_EQ(item.windowClass.ordinal, c.classAtom);
        EXPECT_EQ(item.style, c.style);
        EXPECT_EQ(item.exStyle, c.exStyle);
        EXPECT_EQ(NameOf(item.text), c.text);
        EXPECT_EQ((std::vector<int>{item.x, item.y, item.cx, item.cy}),
                  (std::vector<int>{c.x, c.y, c.cx, c.cy}));
        EXPECT_TRUE(item.creationData.empty());
    }
}

}  // namespace

void CheckResources(const ExpectedResources& expected) {
    const std::vector<uint8_t> res = ReadAll(expected.resPath);
    ASSERT_FALSE(res.empty()) << expected.resPath;
    for (auto [language, title] : {std::pair{kEnglish, expected.englishTitle},
                                   std::pair{kJapanese, expected.japaneseTitle}}) {
        const auto text = standin::FindString(res, 1, language);
        ASSERT_TRUE(text.has_value()) << language;
        EXPECT_EQ(Utf8(*text), title) << language;
    }
    // Counts dialogs in any language, which catches a template in a language the table doesn't
    // list; CheckDialog would never look for that one.
    size_t dialogCount = 0;
    for (const auto& entry : standin::ListResources(res))
        dialogCount += entry.type.isOrdinal && entry.type.ordinal == standin::kResourceTypeDialog;
    EXPECT_EQ(dialogCount, expected.dialogs.size());
    for (const ExpectedDialog& dialog : expected.dialogs) CheckDialog(res, dialog);
}
