/*
 * Decodes dialog templates taken from a compiled resource file and compares the header, font and
 * control fields with literal values. The bytes come from the fixture file by resource type, name
 * and language, go through ReadDialogTemplate, and end in field checks, where ExpectItems handles
 * lists of plain controls. The last test feeds shortened or altered bytes and wants
 * ResourceFormatError. The tests share only the file contents, read once, so they can run in any
 * order.
 */
#include "platform/standin/dialog_template.h"

#include <gtest/gtest.h>

#include "tests/standin/test_files.h"

namespace {

using standin::DialogItemTemplate;
using standin::DialogTemplate;
using standin::ResourceFormatError;
using standin::ResourceName;

// The vector returned is a copy, so a test may cut or overwrite it without changing what later
// lookups see.
std::vector<uint8_t> FixtureDialogBytes(const char16_t* name, uint16_t language) {
    static const auto resources = ReadFileBytes(FIXTURE_RES);
    const auto data =
        standin::FindResourceData(resources, standin::OrdinalName(standin::kResourceTypeDialog),
                                  standin::TextName(name), language);
    // A gtest ASSERT needs a function that returns void, so a missing dialog is reported by an
    // exception instead.
    if (!data) throw std::runtime_error("fixture dialog missing");
    return {data->begin(), data->end()};
}

DialogTemplate FixtureDialog(const char16_t* name, uint16_t language) {
    return standin::ReadDialogTemplate(FixtureDialogBytes(name, language));
}

// A resource name is either a number or a text. Both helpers test isOrdinal first, so a numbered
// name cannot pass for an empty text.
bool IsAtom(const ResourceName& name, uint16_t atom) { return name.isOrdinal && name.ordinal == atom; }
bool IsText(const ResourceName& name, const std::u16string& text) {
    return !name.isOrdinal && name.text == text;
}

// Rows are filled by position, so the member order must match the braces in the tests. In {77,
// 0x200, 0x50000007, 5, 40, 20, 10, 1013, 0, ...} the help id is 77, the place is 5,40, the size
// is 20 by 10, the id is 1013, and atom 0 selects className.
struct ExpectedItem {
    uint32_t helpId, exStyle, style;
    int16_t x, y, cx, cy;
    int32_t id;
    uint16_t atom;  // 0: the class is named
    std::u16string className;
    std::u16string text;
};

// Also demands that no control carries creation data, so a dialog that has some must be checked by
// hand.
void ExpectItems(const DialogTemplate& dialog, const std::vector<ExpectedItem>& expected) {
    // Stops here on a wrong count, because the loop indexes dialog.items by the expected size.
    // Only this function returns; the calling test goes on.
    ASSERT_EQ(dialog.items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const DialogItemTemplate& item = dialog.items[i];
        const ExpectedItem& e = expected[i];
        EXPECT_EQ(item.helpId, e.helpId);
        EXPECT_EQ(item.exStyle, e.exStyle);
        EXPECT_EQ(item.style, e.style);
        EXPECT_EQ(item.x, e.x);
        EXPECT_EQ(item.y, e.y);
        EXPECT_EQ(item.cx, e.cx);
        EXPECT_EQ(item.cy, e.cy);
        EXPECT_EQ(item.id, e.id);
        if (e.atom) EXPECT_TRUE(IsAtom(item.windowClass, e.atom));
        else EXPECT_TRUE(IsText(item.windowClass, e.className));
        EXPECT_TRUE(IsText(item.text, e.text));
        EXPECT_TRUE(item.creationData.empty());
    }
}

TEST(DialogTemplate, ReadsEveryFieldOfTheEnglishDialog) {
    const DialogTemplate dialog = FixtureDialog(u"SAMPLEDLG", 1033);
    EXPECT_EQ(dialog.helpId, 0u);
    EXPECT_EQ(dialog.exStyle, 0x00010000u);
    EXPECT_EQ(dialog.style, 0x90C800C0u);
    EXPECT_EQ(dialog.x, 84);
    EXPECT_EQ(dialog.y, 36);
    EXPECT_EQ(dialog.cx, 142);
    EXPECT_EQ(dialog.cy, 66);
    EXPECT_TRUE(IsText(dialog.menu, u""));
    EXPECT_TRUE(IsText(dialog.windowClass, u""));
    EXPECT_EQ(dialog.caption, u"Fixture Ver2.0");
    EXPECT_EQ(dialog.pointSize, 12);
    EXPECT_EQ(dialog.weight, 0);
    EXPECT_EQ(dialog.italic, 0);
    EXPECT_EQ(dialog.charset, 1);
    EXPECT_EQ(dialog.typeface, u"MS Sans Serif");
    // The resource compiler stores class names upper case.
    ExpectItems(dialog, {
        {0, 0, 0x50010001, 74, 2, 26, 13, 1, standin::kClassButton, u"", u"OK"},
        {0, 0, 0x50000000, 3, 21, 59, 8, 1001, standin::kClassScrollBar, u"", u""},
        {0, 0, 0x50020000, 7, 4, 27, 8, -1, standin::kClassStatic, u"", u"Level"},
        {77, 0x200, 0x50000007, 5, 40, 20, 10, 1013, 0, u"ORMELSWATCH", u""},
    });
}

TEST(DialogTemplate, ReadsJapaneseTexts) {
    const DialogTemplate dialog = FixtureDialog(u"SAMPLEDLG", 1041);
    // The name is the same as in the English test, so the language alone selects this template.
    // Full-width and half-width characters must come through unchanged.
    EXPECT_EQ(dialog.caption, u"色相→色 Ver2.0");
    EXPECT_EQ(dialog.typeface, u"ＭＳ Ｐゴシック");
    EXPECT_EQ(dialog.cx, 140);
    EXPECT_EQ(dialog.cy, 61);
    ExpectItems(dialog, {{0, 0, 0x50010000, 74, 17, 25, 12, 2, standin::kClassButton, u"", u"ｷｬﾝｾﾙ"}});
}

TEST(DialogTemplate, ReadsMenuClassFontAttributesAndCreationData) {
    const DialogTemplate dialog = FixtureDialog(u"BOLDDLG", 1033);
    EXPECT_EQ(dialog.helpId, 99u);
    EXPECT_EQ(dialog.style, 0x80C80040u);
    // Positions are signed: a 16-bit -4 read as unsigned would be 65532.
    EXPECT_EQ(dialog.x, -4);
    EXPECT_EQ(dialog.y, -8);
    EXPECT_EQ(dialog.cx, 300);
    EXPECT_EQ(dialog.cy, 200);
    EXPECT_TRUE(IsAtom(dialog.menu, 5));
    EXPECT_TRUE(IsText(dialog.windowClass, u"ORMELDIALOG"));
    EXPECT_EQ(dialog.caption, u"Bold");
    EXPECT_EQ(dialog.pointSize, 9);
    EXPECT_EQ(dialog.weight, 700);
    EXPECT_EQ(dialog.italic, 1);
    EXPECT_EQ(dialog.charset, 128);
    EXPECT_EQ(dialog.typeface, u"Tahoma");
    ASSERT_EQ(dialog.items.size(), 2u);
    EXPECT_EQ(dialog.items[0].x, -1);
    EXPECT_EQ(dialog.items[0].y, -2);
    EXPECT_EQ(dialog.items[0].creationData, (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04}));
    // The item after the creation data starts on the next DWORD.
    EXPECT_EQ(dialog.items[1].id, 8);
    EXPECT_EQ(dialog.items[1].style, 0x5000000Eu);
    EXPECT_TRUE(IsAtom(dialog.items[1].windowClass, standin::kClassStatic));
    EXPECT_TRUE(IsAtom(dialog.items[1].text, 300));  // a resource, not a text
}

TEST(DialogTemplate, WithoutTheFontStyleThereIsNoFont) {
    const DialogTemplate dialog = FixtureDialog(u"PLAINDLG", 1033);
    // Differs from the style of BOLDDLG, 0x80C80040, only in bit 0x40. Without that bit the point
    // size stays 0 and the typeface empty, and the controls must still be found.
    EXPECT_EQ(dialog.style, 0x80C80000u);
    EXPECT_EQ(dialog.caption, u"No font");
    EXPECT_EQ(dialog.pointSize, 0);
    EXPECT_EQ(dialog.typeface, u"");
    ExpectItems(dialog, {{0, 0, 0x50010000, 1, 2, 3, 4, 9, standin::kClassButton, u"", u"A"}});
}

TEST(DialogTemplate, RejectsCutAndForeignTemplates) {
    for (const char16_t* name : {u"SAMPLEDLG", u"BOLDDLG"}) {
        const auto bytes = FixtureDialogBytes(name, 1033);
        // Tries each length from 0 to one byte short. The full length is left out because it is
        // valid, so even the last byte counts as required.
        for (size_t length = 0; length < bytes.size(); ++length) {
            SCOPED_TRACE(length);
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
            EXPECT_THROW(standin::ReadDialogTemplate(cut), ResourceFormatError);
        }
    }
    auto plain = FixtureDialogBytes(u"SAMPLEDLG", 1033);
    // Bytes 2 and 3 are one little-endian word, so clearing the first turns 0xFFFF into 0xFF00.
    plain[2] = 0;  // no 0xFFFF signature: not a DIALOGEX template
    EXPECT_THROW(standin::ReadDialogTemplate(plain), ResourceFormatError);
}

}  // namespace
