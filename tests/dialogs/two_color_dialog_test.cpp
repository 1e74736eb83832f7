// The Value->Color and Saturation->Color dialog, the same for both: a swatch,
// readouts and picker for each of highColor and lowColor, each picker with
// its own custom colours, and a scroll bar for each level, whose steps and
// the endings are those of every dialog (option_dialogs_test.cpp).
#include <gtest/gtest.h>

#include "filters/color_target/two_color/two_color_ids.h"
#include "tests/dialogs/plugin_dialog.h"

namespace {

// The controls of one colour and of one level.
struct ColorControls {
    int swatch, red, green, blue, select;
    size_t offset;  // of the colour in the record; its custom colours follow
};
struct LevelControls {
    int bar, readout;
    size_t offset;
};
// The two 4-byte levels come first, so the high colour starts at byte 8.
constexpr ColorControls kHigh = {TWO_COLOR_HIGH_SWATCH, TWO_COLOR_HIGH_RED, TWO_COLOR_HIGH_GREEN,
                                 TWO_COLOR_HIGH_BLUE, TWO_COLOR_HIGH_SELECT, 8};
// Past the high colour and its 16 custom colours, 4 bytes each: 8 + 4 + 64 = 76.
constexpr ColorControls kLow = {TWO_COLOR_LOW_SWATCH, TWO_COLOR_LOW_RED, TWO_COLOR_LOW_GREEN,
                                TWO_COLOR_LOW_BLUE, TWO_COLOR_LOW_SELECT, 76};
constexpr LevelControls kHighLevel = {TWO_COLOR_HIGH_LEVEL_BAR, TWO_COLOR_HIGH_LEVEL_READOUT, 0};
constexpr LevelControls kLowLevel = {TWO_COLOR_LOW_LEVEL_BAR, TWO_COLOR_LOW_LEVEL_READOUT, 4};

struct TwoColorCase {
    // Also the suffix of the test's name, so it holds letters only; GoogleTest accepts no "->"
    // there.
    const char* name;
    const char* path;
    const char* fileName;
    int32_t highLevel, lowLevel;
    // COLORREF keeps red in the low byte: 0x000080FF is red 255, green 128, blue 0.
    COLORREF high, low;
};

const TwoColorCase kCases[] = {
    {"ValueColor", ORMEL_05_PATH, "ormel_05.dat", 200, 200, 0x0000FFFF, 0x000000FF},
    {"SaturationColor", ORMEL_06_PATH, "ormel_06.dat", 64, 64, 0x000080FF, 0x0080FFFF},
};

void PrintTo(const TwoColorCase& c, std::ostream* out) { *out << c.name; }

// Checks a colour in both places the dialog shows it. 0x0096FFB4 must fill the swatch and read
// 180, 255 and 150, taken from the low byte up.
void ExpectColorShown(HWND dialog, const ColorControls& controls, COLORREF color) {
    EXPECT_EQ(standin::SwatchColor(dialog, controls.swatch), color);
    EXPECT_EQ(standin::ControlText(dialog, controls.red), Decimal(color & 0xFF));
    EXPECT_EQ(standin::ControlText(dialog, controls.green), Decimal((color >> 8) & 0xFF));
    EXPECT_EQ(standin::ControlText(dialog, controls.blue), Decimal((color >> 16) & 0xFF));
}

// The readout shows the stored level as an unsigned number, while the bar is expected to stand
// within 0 to 255. A level of 300 reads 300 with the bar at 255; -5 reads 4294967291 with the bar
// at 0.
void ExpectLevelShown(HWND dialog, const LevelControls& controls, int32_t level) {
    EXPECT_EQ(standin::ControlText(dialog, controls.readout), Decimal(uint32_t(level)));
    EXPECT_EQ(standin::ScrollPosition(dialog, controls.bar), std::clamp(level, 0, 255));
}

// Overwrites four bytes in place and never grows the record, so offset + 4 must lie within it.
// Tests use it to turn a default record into the one they expect, a field at a time.
void SetWord(Bytes& record, size_t offset, uint32_t word) {
    const Bytes bytes = Words({word});
    std::copy(bytes.begin(), bytes.end(), record.begin() + std::ptrdiff_t(offset));
}

class TwoColorDialog : public PluginDialogTest, public testing::WithParamInterface<TwoColorCase> {
protected:
    void SetUp() override {
        PluginDialogTest::SetUp();
        plugin = Load(GetParam().path);
        ASSERT_NE(plugin.option, nullptr);
    }
    fs::path File() const { return dir / GetParam().fileName; }
    Bytes Defaults() const {
        const TwoColorCase& c = GetParam();
        return TwoColorRecord(c.highLevel, c.lowLevel, c.high, c.low);
    }

    PluginExports plugin;
};

TEST_P(TwoColorDialog, OpensFromTheDefaultsInEitherLanguage) {
    const TwoColorCase& p = GetParam();
    const struct {
        const char* locale;
        const char16_t* select;
    } languages[] = {{"en_US.UTF-8", u"Select"}, {"ja_JP.UTF-8", u"選択"}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.locale);
        const ScopedLanguage scoped(language.locale);
        EXPECT_EQ(OpenOptions(plugin, [&](HWND dialog) {
                      ExpectColorShown(dialog, kHigh, p.high);
                      ExpectColorShown(dialog, kLow, p.low);
                      ExpectLevelShown(dialog, kHighLevel, p.highLevel);
                      ExpectLevelShown(dialog, kLowLevel, p.lowLevel);
                      EXPECT_EQ(standin::ControlText(dialog, kHigh.select), language.select);
                      EXPECT_EQ(standin::ControlText(dialog, kLow.select), language.select);
                      // Opening paints the high swatch, then the low one; every
                      // paint message both again in that order.
                      SendMessageA(dialog, WM_PAINT, 0, 0);
                      std::vector<std::pair<HWND, COLORREF>> fills;
                      for (const standin::Fill& fill : standin::Fills())
                          fills.push_back({fill.window, fill.color});
                      const std::pair high{GetDlgItem(dialog, kHigh.swatch), p.high};
                      const std::pair low{GetDlgItem(dialog, kLow.swatch), p.low};
                      // Three pairs: the message sent above accounts for the last one, and the two
                      // before it must already be there when it is sent.
                      EXPECT_EQ(fills, (std::vector{high, low, high, low, high, low}));
                      EXPECT_TRUE(standin::CloseBox(dialog));
                  }),
                  1);
        EXPECT_FALSE(fs::exists(File()));
    }
}

// Each picker starts on its own colour with its own custom colours; OK stores
// the picked colour, Cancel keeps it, and a custom colour added in either
// case is saved in that colour's array alone.
TEST_P(TwoColorDialog, EachPickerWorksOnItsOwnColourAndCustomColours) {
    const TwoColorCase& p = GetParam();
    const struct {
        const char* what;
        const ColorControls& picked;
        const ColorControls& other;
        COLORREF start, otherColor;
        // Empty stands for the user cancelling the picker.
        std::optional<COLORREF> answer;
    } cases[] = {
        {"high OK", kHigh, kLow, p.high, p.low, 0x0096FFB4},
        {"high Cancel", kHigh, kLow, p.high, p.low, std::nullopt},
        {"low OK", kLow, kHigh, p.low, p.high, 0x0096FFB4},
        {"low Cancel", kLow, kHigh, p.low, p.high, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before saved its changes through the same loaded plug-in. With its file gone
        // the dialog must open on the defaults again, which c.start and the check for grey custom
        // colours rely on.
        fs::remove(File());
        // Stays null unless the picker really opens, so comparing it with the dialog below also
        // proves that the click reached the picker.
        HWND owner = nullptr;
        standin::SetColorPickerDriver([&](const CHOOSECOLORA& choose) {
            owner = choose.hwndOwner;
            EXPECT_EQ(choose.rgbResult, c.start);
            EXPECT_EQ(choose.Flags, DWORD(CC_RGBINIT | CC_FULLOPEN));
            EXPECT_TRUE(std::all_of(choose.lpCustColors, choose.lpCustColors + 16,
                                    [](COLORREF custom) { return custom == 0x00808080; }));
            EXPECT_EQ(standin::PickerAddCustomColor(choose, 0x00123456), 0);
            return c.answer;
        });
        OpenOptions(plugin, [&](HWND dialog) {
            EXPECT_TRUE(standin::Click(dialog, c.picked.select));
            EXPECT_EQ(owner, dialog);
            ExpectColorShown(dialog, c.picked, c.answer.value_or(c.start));
            ExpectColorShown(dialog, c.other, c.otherColor);
            // Enter saves the whole record, so the added custom colour reaches the file even where
            // the picker was cancelled.
            EXPECT_TRUE(standin::PressEnter(dialog));
        });
        Bytes expected = Defaults();
        SetWord(expected, c.picked.offset, c.answer.value_or(c.start));
        // The first custom colour sits 4 bytes past its colour: byte 12 for the high one, byte 80
        // for the low one.
        SetWord(expected, c.picked.offset + 4, 0x00123456);
        EXPECT_EQ(ReadFile(File()), expected);
    }
}

TEST_P(TwoColorDialog, TheTwoCustomColourArraysStayApart) {
    // Makes a picker user who adds one custom colour and then cancels. The colour is captured by
    // value because the returned function runs after this call has ended.
    const auto addAndKeep = [](COLORREF added) {
        return [added](const CHOOSECOLORA& choose) -> std::optional<COLORREF> {
            standin::PickerAddCustomColor(choose, added);
            return std::nullopt;
        };
    };
    OpenOptions(plugin, [&](HWND dialog) {
        // The driver is swapped while the dialog is open, so each picker gets a different colour
        // before a single save; a shared array would not match the expected record.
        standin::SetColorPickerDriver(addAndKeep(0x00111111));
        standin::Click(dialog, kHigh.select);
        standin::SetColorPickerDriver(addAndKeep(0x00222222));
        standin::Click(dialog, kLow.select);
        standin::PressEnter(dialog);
    });
    Bytes expected = Defaults();
    SetWord(expected, kHigh.offset + 4, 0x00111111);
    SetWord(expected, kLow.offset + 4, 0x00222222);
    EXPECT_EQ(ReadFile(File()), expected);

    // Offered again next time, each to its own picker.
    std::vector<COLORREF> offered;
    standin::SetColorPickerDriver([&](const CHOOSECOLORA& choose) -> std::optional<COLORREF> {
        // Slot 1 is read too: it must still hold the default, so the other picker's colour has not
        // been added behind this one's.
        offered.push_back(choose.lpCustColors[0]);
        offered.push_back(choose.lpCustColors[1]);
        return std::nullopt;
    });
    OpenOptions(plugin, [](HWND dialog) {
        standin::Click(dialog, kLow.select);
        standin::Click(dialog, kHigh.select);
        standin::PressEscape(dialog);
    });
    EXPECT_EQ(offered, (std::vector<COLORREF>{0x00222222, 0x00808080, 0x00111111, 0x00808080}));
}

// A damaged level shows as it stands and is kept until its bar moves.
TEST_P(TwoColorDialog, OutOfRangeLevelsShowRawAndStayUntilMoved) {
    Bytes file = Defaults();
    SetWord(file, kHighLevel.offset, 300);
    SetWord(file, kLowLevel.offset, uint32_t(-5));
    WriteFile(File(), file);
    OpenOptions(plugin, [](HWND dialog) {
        ExpectLevelShown(dialog, kHighLevel, 300);
        ExpectLevelShown(dialog, kLowLevel, -5);
        EXPECT_TRUE(standin::PressEnter(dialog));
    });
    // Enter on an untouched dialog writes the raw levels back, not the values the bars were
    // clamped to.
    EXPECT_EQ(ReadFile(File()), file);
    OpenOptions(plugin, [](HWND dialog) {
        // A line step counts from the stored value: 300 goes to 299 and -5 to -4. Starting from
        // the bars' own positions, 255 and 0, would give 254 and 1.
        standin::Scroll(dialog, kHighLevel.bar, SB_LINELEFT, 0);
        standin::Scroll(dialog, kLowLevel.bar, SB_LINERIGHT, 0);
        ExpectLevelShown(dialog, kHighLevel, 299);
        ExpectLevelShown(dialog, kLowLevel, -4);
        EXPECT_TRUE(standin::PressEnter(dialog));
    });
    SetWord(file, kHighLevel.offset, 299);
    SetWord(file, kLowLevel.offset, uint32_t(-4));
    EXPECT_EQ(ReadFile(File()), file);
}

// Whatever changed, Cancel, Escape and the close box leave the file as it was,
// and the next run uses the file's settings, not the cancelled ones.
TEST_P(TwoColorDialog, CancelLeavesTheFileByteForByte) {
    // High level 0 and low level 255 leave room for the page steps below. Both colours and their
    // custom colours differ from the defaults and from the picked 0x00ABCDEF, so a change that
    // leaks into the file shows.
    const Bytes file = TwoColorRecord(0, 255, 0x00FFFFFF, 0x00000000, 0x00010203, 0x00040506);
    standin::SetColorPickerDriver([](const CHOOSECOLORA& choose) -> std::optional<COLORREF> {
        standin::PickerAddCustomColor(choose, 0x00ABCDEF);
        return 0x00ABCDEF;
    });
    for (const DialogEnding& ending : kDialogEndings) {
        if (ending.saves) continue;
        SCOPED_TRACE(ending.what);
        WriteFile(File(), file);
        OpenOptions(plugin, [&](HWND dialog) {
            standin::Scroll(dialog, kHighLevel.bar, SB_PAGERIGHT, 0);
            standin::Scroll(dialog, kLowLevel.bar, SB_PAGELEFT, 0);
            standin::Click(dialog, kHigh.select);
            standin::Click(dialog, kLow.select);
            ExpectColorShown(dialog, kLow, 0x00ABCDEF);
            EXPECT_TRUE(ending.act(dialog));
        });
        EXPECT_EQ(ReadFile(File()), file);
        // The file's levels pull a pixel toward black alone: (100, 100, 100)
        // has a measure below 255 under either plug-in.
        const Pixel out = RunOnPixel(plugin, {100, 100, 100});
        EXPECT_LT(out[0], 100);
        // Grey in must give grey out, since the file's low colour is black. The cancelled
        // 0x00ABCDEF has red 239, green 205 and blue 171, which would draw the three channels
        // apart.
        EXPECT_EQ(out[0], out[1]);
        EXPECT_EQ(out[1], out[2]);
    }
}

// A short file replaces only the start of the record loaded before: here the
// high level and the low half of the low level.
TEST_P(TwoColorDialog, ShortFileReplacesOnlyTheStart) {
    const TwoColorCase& p = GetParam();
    // Gives the plug-in a full record of defaults to keep before the short file appears.
    OpenOptions(plugin, [](HWND dialog) { standin::PressEscape(dialog); });
    // Six bytes, lowest first: 17 for the high level, then 0x012C, which is 300, for the lower two
    // bytes of the low level.
    WriteFile(File(), {17, 0, 0, 0, 0x2C, 0x01});
    OpenOptions(plugin, [&](HWND dialog) {
        ExpectLevelShown(dialog, kHighLevel, 17);
        // The upper half stays from the default level. That half is 0 for both 200 and 64, so
        // either plug-in shows 300, with its bar at 255.
        ExpectLevelShown(dialog, kLowLevel, int32_t((uint32_t(p.lowLevel) & ~0xFFFFu) | 0x012C));
        ExpectColorShown(dialog, kHigh, p.high);
        ExpectColorShown(dialog, kLow, p.low);
        EXPECT_TRUE(standin::PressEnter(dialog));
    });
    // Saving writes the whole record of 8 + 2 x 68 = 144 bytes, though only 6 were read.
    Bytes expected = Defaults();
    const Bytes start = {17, 0, 0, 0, 0x2C, 0x01};
    std::copy(start.begin(), start.end(), expected.begin());
    EXPECT_EQ(ReadFile(File()), expected);
}

INSTANTIATE_TEST_SUITE_P(Plugins, TwoColorDialog, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TwoColorCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
