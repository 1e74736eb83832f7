// The Line Pattern dialog: three scroll values, the paint colour with its
// swatch, readouts and picker, the method radio group that "Select" also
// sets, and four check boxes read on OK only. The scroll values' steps and
// the endings are those of every dialog (option_dialogs_test.cpp).
#include <gtest/gtest.h>

#include "filters/line_pattern/line_pattern_ids.h"
#include "tests/dialogs/plugin_dialog.h"

namespace {

constexpr int kBarA = LINE_PATTERN_SPACING_A_BAR, kReadoutA = LINE_PATTERN_SPACING_A_READOUT;
constexpr int kBarB = LINE_PATTERN_SPACING_B_BAR, kReadoutB = LINE_PATTERN_SPACING_B_READOUT;
constexpr int kScaleBar = LINE_PATTERN_SCALE_BAR, kScaleReadout = LINE_PATTERN_SCALE_READOUT;
constexpr int kBlack = LINE_PATTERN_BLACK, kColor = LINE_PATTERN_COLOR;
constexpr int kDraw30 = LINE_PATTERN_DRAW_30, kDraw150 = LINE_PATTERN_DRAW_150;
constexpr int kRed = LINE_PATTERN_RED, kGreen = LINE_PATTERN_GREEN, kBlue = LINE_PATTERN_BLUE;
constexpr int kSelect = LINE_PATTERN_SELECT, kSwatch = LINE_PATTERN_SWATCH;

constexpr COLORREF kDefaultPaint = 0x0096FFB4;

// The expected record. Its member defaults repeat the plug-in's own, so a test names only what it
// changes, and LineRecord{} is what OK writes when there was no file.
struct LineRecord {
    int32_t spacingA = 8, spacingB = 28, scale = 1;
    int32_t draw[4] = {1, 1, 0, 0};
    COLORREF paintColor = kDefaultPaint;
    COLORREF custom = 0x00808080;  // every slot
    uint16_t method = 0;
    std::array<uint8_t, 2> padding = {0, 0};

    Bytes Image() const {
        // Eight words make 32 bytes, the sixteen custom colours 64, the method 2 and the padding
        // 2, which gives the 100 bytes of the file. The order here is the file's order.
        Bytes bytes = Words({spacingA, spacingB, scale, draw[0], draw[1], draw[2], draw[3], paintColor});
        for (int i = 0; i < 16; ++i) {
            const Bytes word = Words({custom});
            bytes.insert(bytes.end(), word.begin(), word.end());
        }
        // The method takes only two bytes, low byte first. The two bytes after it are set apart as
        // padding so that tests can check they survive a save.
        bytes.insert(bytes.end(), {uint8_t(method), uint8_t(method >> 8), padding[0], padding[1]});
        return bytes;
    }
};

// The checked buttons among first..last.
std::vector<int> Checked(HWND dialog, int first, int last) {
    std::vector<int> checked;
    // Collects each checked id instead of stopping at the first, so two checked radio buttons or
    // none show up as a mismatch. The ids come in rising order, as the expected lists must too.
    for (int id = first; id <= last; ++id)
        if (standin::IsChecked(dialog, id)) checked.push_back(id);
    return checked;
}

class LinePatternDialog : public PluginDialogTest {
protected:
    void SetUp() override {
        PluginDialogTest::SetUp();
        plugin = Load(ORMEL_10_PATH);
        ASSERT_NE(plugin.option, nullptr);
    }
    fs::path File() const { return dir / "ormel_10.dat"; }

    // The dialog on `given` (no file when null), worked by `user` and ended with OK.
    std::optional<Bytes> SavedAfter(const std::optional<LineRecord>& given,
                                    const std::function<void(HWND)>& user) {
        // The file is removed when no record is given, because one left by an earlier call would
        // otherwise be loaded in place of the defaults.
        if (given) WriteFile(File(), given->Image());
        else fs::remove(File());
        OpenOptions(plugin, [&](HWND dialog) {
            user(dialog);
            // Enter is pressed only after `user` is done, so callers must leave the dialog open.
            EXPECT_TRUE(standin::PressEnter(dialog));
        });
        return ReadFile(File());
    }

    PluginExports plugin;
};

TEST_F(LinePatternDialog, OpensFromTheDefaultsInEitherLanguage) {
    const struct {
        const char* locale;
        const char16_t* select;
        const char16_t* color;
    } cases[] = {{"en_US.UTF-8", u"Select", u"Color"}, {"ja_JP.UTF-8", u"選択", u"色指定"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const ScopedLanguage language(c.locale);
        bool customGrey = false;
        standin::SetColorPickerDriver([&](const CHOOSECOLORA& choose) -> std::optional<COLORREF> {
            customGrey = std::all_of(choose.lpCustColors, choose.lpCustColors + 16,
                                     [](COLORREF custom) { return custom == 0x00808080; });
            return std::nullopt;
        });
        OpenOptions(plugin, [&](HWND dialog) {
            EXPECT_EQ(standin::ControlText(dialog, kSelect), c.select);
            EXPECT_EQ(standin::ControlText(dialog, kColor), c.color);
            EXPECT_EQ(standin::ControlText(dialog, kReadoutA), u"8");
            EXPECT_EQ(standin::ControlText(dialog, kReadoutB), u"28");
            EXPECT_EQ(standin::ControlText(dialog, kScaleReadout), u"1");
            EXPECT_EQ(standin::ScrollPosition(dialog, kBarA), 8);
            EXPECT_EQ(standin::ScrollPosition(dialog, kBarB), 28);
            EXPECT_EQ(standin::ScrollPosition(dialog, kScaleBar), 1);
            EXPECT_EQ(Checked(dialog, kDraw30, kDraw150), (std::vector<int>{LINE_PATTERN_DRAW_30, LINE_PATTERN_DRAW_60}));
            EXPECT_EQ(Checked(dialog, kBlack, kColor), std::vector<int>{kBlack});
            EXPECT_EQ(standin::SwatchColor(dialog, kSwatch), kDefaultPaint);
            EXPECT_EQ(standin::ControlText(dialog, kRed), u"180");
            EXPECT_EQ(standin::ControlText(dialog, kGreen), u"255");
            EXPECT_EQ(standin::ControlText(dialog, kBlue), u"150");
            standin::Click(dialog, kSelect);
            EXPECT_TRUE(standin::CloseBox(dialog));
        });
        EXPECT_TRUE(customGrey);
        EXPECT_FALSE(fs::exists(File()));
    }
}

// "Select" sets the method to "Color" whether the picker was confirmed or
// cancelled; a cancelled picker keeps the colour.
TEST_F(LinePatternDialog, SelectPicksTheColourAndSelectsColor) {
    const struct {
        const char* what;
        std::optional<COLORREF> answer;
        COLORREF kept;
    } cases[] = {{"cancelled", std::nullopt, kDefaultPaint}, {"confirmed", 0x00123456, 0x00123456}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        standin::SetColorPickerDriver([&](const CHOOSECOLORA& choose) {
            EXPECT_EQ(choose.rgbResult, kDefaultPaint);
            EXPECT_EQ(choose.Flags, DWORD(CC_RGBINIT | CC_FULLOPEN));
            return c.answer;
        });
        LineRecord given;
        given.method = 1;  // "White"
        const std::optional<Bytes> saved = SavedAfter(given, [&](HWND dialog) {
            EXPECT_EQ(Checked(dialog, kBlack, kColor), std::vector<int>{LINE_PATTERN_WHITE});
            EXPECT_TRUE(standin::Click(dialog, kSelect));
            EXPECT_EQ(Checked(dialog, kBlack, kColor), std::vector<int>{kColor});
            EXPECT_EQ(standin::SwatchColor(dialog, kSwatch), c.kept);
            EXPECT_EQ(standin::ControlText(dialog, kRed), Decimal(c.kept & 0xFF));
            EXPECT_EQ(standin::ControlText(dialog, kBlue), Decimal(c.kept >> 16));
        });
        LineRecord expected = given;
        expected.method = 3;
        expected.paintColor = c.kept;
        EXPECT_EQ(saved, expected.Image());
    }
}

// Radio buttons change the method at once, yet Cancel, Escape and the close
// box leave the file byte for byte; check boxes reach the record on OK only.
TEST_F(LinePatternDialog, CancelLeavesTheFileAndCheckBoxesWaitForOk) {
    LineRecord given;
    given.spacingA = 3;
    given.draw[2] = 1;
    given.method = 2;
    given.padding = {0xAB, 0xCD};
    given.custom = 0x00010203;
    for (const DialogEnding& ending : kDialogEndings) {
        if (ending.saves) continue;
        SCOPED_TRACE(ending.what);
        WriteFile(File(), given.Image());
        OpenOptions(plugin, [&](HWND dialog) {
            EXPECT_TRUE(standin::Click(dialog, kBlack));
            EXPECT_EQ(Checked(dialog, kBlack, kColor), std::vector<int>{kBlack});
            EXPECT_TRUE(standin::Click(dialog, kDraw30));
            EXPECT_TRUE(standin::Scroll(dialog, kScaleBar, SB_LINERIGHT, 0));
            EXPECT_TRUE(ending.act(dialog));
        });
        EXPECT_EQ(ReadFile(File()), given.Image());
    }

    // The same changes ended with OK: the check boxes' states reach the
    // record, the padding is written as it came.
    const std::optional<Bytes> saved = SavedAfter(given, [](HWND dialog) {
        standin::Click(dialog, kBlack);
        standin::Click(dialog, kDraw30);
        standin::Click(dialog, kDraw150);
        standin::Scroll(dialog, kScaleBar, SB_LINERIGHT, 0);
    });
    LineRecord expected = given;
    expected.method = 0;
    expected.draw[0] = 0;
    expected.draw[3] = 1;
    expected.scale = 2;
    EXPECT_EQ(saved, expected.Image());
}

// OK without a change writes the whole record: all 100 bytes from the
// defaults, and a damaged file's values and padding as they came.
TEST_F(LinePatternDialog, OkWritesEveryByte) {
    // The user function does nothing, so the file that appears comes from OK alone.
    EXPECT_EQ(SavedAfter(std::nullopt, [](HWND) {}), LineRecord{}.Image());
    LineRecord damaged;
    // Each of these lies outside what the dialog can set: -4 is below the spacing's 0, 0 is below
    // the scale's 1, and method 9 has no button. Opening and OK must not pull them into range.
    damaged.spacingA = -4;
    damaged.scale = 0;
    damaged.method = 9;
    damaged.padding = {0xFF, 0x01};
    const std::optional<Bytes> saved = SavedAfter(damaged, [](HWND dialog) {
        // Raw values shown; no method's button checked.
        EXPECT_EQ(standin::ControlText(dialog, kReadoutA), Decimal(uint32_t(-4)));
        EXPECT_EQ(standin::ControlText(dialog, kScaleReadout), u"0");
        EXPECT_TRUE(Checked(dialog, kBlack, kColor).empty());
    });
    EXPECT_EQ(saved, damaged.Image());
    // Stops the test if there is no file, since the next line reads through the optional.
    ASSERT_TRUE(saved.has_value());
    // Ties the size to a plain number, independent of what LineRecord::Image builds.
    EXPECT_EQ(saved->size(), 100u);
}

}  // namespace
