// The Hue->Color dialog: swatch and readouts of targetColor, the picker with
// its custom colours, the hueMode radio pair and the level scroll bar, whose
// steps and the endings are those of every dialog (option_dialogs_test.cpp).
#include <gtest/gtest.h>

#include "filters/color_target/hue_color/hue_color_ids.h"
#include "tests/dialogs/plugin_dialog.h"

namespace {

constexpr int kTranslate = HUE_COLOR_TRANSLATE, kUnite = HUE_COLOR_UNITE;
constexpr int kLevelBar = HUE_COLOR_LEVEL_BAR, kLevelReadout = HUE_COLOR_LEVEL_READOUT;
constexpr int kRed = HUE_COLOR_RED, kGreen = HUE_COLOR_GREEN, kBlue = HUE_COLOR_BLUE;
constexpr int kSelect = HUE_COLOR_SELECT, kSwatch = HUE_COLOR_SWATCH;
constexpr size_t kHueModeOffset = 72;

// A COLORREF holds red in its lowest byte, then green, then blue: 0x000080FF is red 255, green
// 128, blue 0.
constexpr COLORREF kDefaultTarget = 0x000080FF;
constexpr COLORREF kDefaultCustom = 0x00808080;

// Checks the swatch and the three readouts against one colour, taking the channels from the low
// byte up. For 0x0096FFB4 the readouts are 180, 255 and 150.
void ExpectColorShown(HWND dialog, COLORREF color) {
    EXPECT_EQ(standin::SwatchColor(dialog, kSwatch), color);
    EXPECT_EQ(standin::ControlText(dialog, kRed), Decimal(color & 0xFF));
    EXPECT_EQ(standin::ControlText(dialog, kGreen), Decimal((color >> 8) & 0xFF));
    EXPECT_EQ(standin::ControlText(dialog, kBlue), Decimal((color >> 16) & 0xFF));
}

// The fills made on the swatch's window so far.
std::vector<standin::Fill> SwatchFills(HWND dialog) {
    // Collected into a vector of its own, so a count or list taken earlier is not changed by later
    // paints.
    std::vector<standin::Fill> fills;
    for (const standin::Fill& fill : standin::Fills())
        if (fill.window == GetDlgItem(dialog, kSwatch)) fills.push_back(fill);
    return fills;
}

class HueColorDialog : public PluginDialogTest {
protected:
    void SetUp() override {
        PluginDialogTest::SetUp();
        plugin = Load(ORMEL_07_PATH);
        ASSERT_NE(plugin.option, nullptr);
    }
    fs::path File() const { return dir / "ormel_07.dat"; }

    PluginExports plugin;
};

TEST_F(HueColorDialog, OpensFromTheDefaultsInEitherLanguage) {
    const struct {
        const char* locale;
        // Of the texts checked here only the button's caption depends on the language; the values
        // must be the same in both rounds.
        const char16_t* select;
    } cases[] = {{"en_US.UTF-8", u"Select"}, {"ja_JP.UTF-8", u"選択"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const ScopedLanguage language(c.locale);
        EXPECT_EQ(OpenOptions(plugin, [&](HWND dialog) {
                      EXPECT_EQ(standin::ControlText(dialog, kSelect), c.select);
                      ExpectColorShown(dialog, kDefaultTarget);
                      EXPECT_TRUE(standin::IsChecked(dialog, kTranslate));
                      EXPECT_FALSE(standin::IsChecked(dialog, kUnite));
                      EXPECT_EQ(standin::ControlText(dialog, kLevelReadout), u"255");
                      EXPECT_EQ(standin::ScrollPosition(dialog, kLevelBar), 255);
                      standin::CloseBox(dialog);
                  }),
                  1);
        EXPECT_FALSE(fs::exists(File()));
    }
}

TEST_F(HueColorDialog, PickedColourShowsAndSavesOnOkAndStaysOnCancel) {
    const struct {
        const char* what;
        // An empty answer stands for a cancelled picker.
        std::optional<COLORREF> answer;
        COLORREF shown;
    } cases[] = {
        {"OK", 0x0096FFB4, 0x0096FFB4},  // red 180, green 255, blue 150
        {"Cancel", std::nullopt, kDefaultTarget},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The round before has saved a file; without removing it the next one would open on the
        // picked colour instead of the default that the driver expects.
        fs::remove(File());
        // The driver is set before the dialog exists, so it notes the owner here and the
        // comparison with the dialog's handle waits until after the click.
        HWND owner = nullptr;
        standin::SetColorPickerDriver([&](const CHOOSECOLORA& choose) {
            owner = choose.hwndOwner;
            EXPECT_EQ(choose.rgbResult, kDefaultTarget);
            // CC_RGBINIT makes the picker start on rgbResult, and CC_FULLOPEN opens it with the
            // custom colour part showing. With no hook or template flag set, the members checked
            // below have nothing to carry and must be null or zero.
            EXPECT_EQ(choose.Flags, DWORD(CC_RGBINIT | CC_FULLOPEN));
            EXPECT_EQ(choose.hInstance, nullptr);
            EXPECT_EQ(choose.lCustData, 0);
            EXPECT_EQ(choose.lpfnHook, nullptr);
            EXPECT_EQ(choose.lpTemplateName, nullptr);
            EXPECT_TRUE(std::all_of(choose.lpCustColors, choose.lpCustColors + 16,
                                    [](COLORREF custom) { return custom == kDefaultCustom; }));
            return c.answer;
        });
        OpenOptions(plugin, [&](HWND dialog) {
            // Counted just before the click, so the check below does not depend on how often the
            // swatch was painted while the dialog opened.
            const size_t painted = SwatchFills(dialog).size();
            EXPECT_TRUE(standin::Click(dialog, kSelect));
            EXPECT_EQ(owner, dialog);
            // Painted again even when nothing changed.
            EXPECT_EQ(SwatchFills(dialog).size(), painted + 1);
            ExpectColorShown(dialog, c.shown);
            standin::PressEnter(dialog);
        });
        // The dialog itself ends with OK in both cases, so even after a cancelled pick a file is
        // written, holding the default colour.
        EXPECT_EQ(ReadFile(File()), HueColorRecord(255, c.shown, 0));
    }
}

TEST_F(HueColorDialog, CustomColoursAddedInThePickerAreSavedAndOfferedAgain) {
    // Stays -1 if the picker is never opened; the assertion below then stops the test before the
    // slot is used as an index.
    int firstSlot = -1;
    standin::SetColorPickerDriver([&](const CHOOSECOLORA& choose) -> std::optional<COLORREF> {
        firstSlot = standin::PickerAddCustomColor(choose, 0x00123456);
        return 0x00123456;
    });
    OpenOptions(plugin, [](HWND dialog) {
        standin::Click(dialog, kSelect);
        standin::PressEnter(dialog);
    });
    ASSERT_GE(firstSlot, 0);
    Bytes expected = HueColorRecord(255, 0x00123456, 0);
    const Bytes slotWord = Words({0x00123456});
    // The custom colours start at byte 8, behind the level and targetColor, and take 4 bytes a
    // slot: slot 0 lies at 8, slot 3 would lie at 20.
    std::copy(slotWord.begin(), slotWord.end(), expected.begin() + 8 + 4 * firstSlot);
    EXPECT_EQ(ReadFile(File()), expected);

    // The next pick starts from the saved colours; its addition takes slot 0
    // again, as in every picker, even though that picker is cancelled.
    int secondSlot = -1;
    standin::SetColorPickerDriver([&](const CHOOSECOLORA& choose) -> std::optional<COLORREF> {
        // This is a new dialog, so finding the colour here shows that it came back from the file.
        EXPECT_EQ(choose.lpCustColors[firstSlot], 0x00123456u);
        secondSlot = standin::PickerAddCustomColor(choose, 0x00ABCDEF);
        return std::nullopt;
    });
    OpenOptions(plugin, [](HWND dialog) {
        standin::Click(dialog, kSelect);
        standin::PressEnter(dialog);
    });
    EXPECT_EQ(secondSlot, 0);
    // The picker writes custom colours straight into the array behind lpCustColors, so an addition
    // outlives its cancellation and is saved by OK. targetColor, at byte 4, follows the answer
    // alone and keeps the first pick.
    EXPECT_EQ(WordAt(*ReadFile(File()), 8), 0x00ABCDEFu);
    EXPECT_EQ(WordAt(*ReadFile(File()), 4), 0x00123456u);
}

TEST_F(HueColorDialog, RadioButtonsSelectTheHueModeAtOnce) {
    OpenOptions(plugin, [](HWND dialog) {
        standin::Click(dialog, kUnite);
        EXPECT_TRUE(standin::IsChecked(dialog, kUnite));
        EXPECT_FALSE(standin::IsChecked(dialog, kTranslate));
        standin::PressEnter(dialog);
    });
    EXPECT_EQ(ReadFile(File()), HueColorRecord(255, kDefaultTarget, 1));
    // This dialog opens on the mode 1 just saved, which checks the way from the file to the
    // buttons before the mode is set back to 0.
    OpenOptions(plugin, [](HWND dialog) {
        EXPECT_TRUE(standin::IsChecked(dialog, kUnite));
        standin::Click(dialog, kTranslate);
        standin::PressEnter(dialog);
    });
    EXPECT_EQ(ReadFile(File()), HueColorRecord(255, kDefaultTarget, 0));
}

TEST_F(HueColorDialog, AHueModeOutsideThePairChecksNeitherAndIsKept) {
    // The pair covers the modes 0 and 1. With 7 no button is checked, and OK must not take that
    // for a choice of 0 and overwrite the stored value.
    WriteFile(File(), HueColorRecord(255, kDefaultTarget, 7));
    OpenOptions(plugin, [](HWND dialog) {
        EXPECT_FALSE(standin::IsChecked(dialog, kTranslate));
        EXPECT_FALSE(standin::IsChecked(dialog, kUnite));
        standin::PressEnter(dialog);
    });
    EXPECT_EQ(ReadFile(File()), HueColorRecord(255, kDefaultTarget, 7));
}

// Every paint fills inside the frame only, with a brush and a DC of its own
// that it gives back.
TEST_F(HueColorDialog, EveryPaintFillsTheSwatchInsideItsFrameAndGivesEverythingBack) {
    // Taken before the dialog opens as the baseline for the checks below, so handles already alive
    // at this point do not matter.
    const int dcs = standin::LiveDeviceContexts();
    const int brushes = standin::LiveBrushes();
    standin::SetColorPickerDriver([](const CHOOSECOLORA&) -> std::optional<COLORREF> {
        return 0x0096FFB4;
    });
    OpenOptions(plugin, [&](HWND dialog) {
        // Once when the dialog opens, once for its first paint.
        EXPECT_EQ(SwatchFills(dialog).size(), 2u);
        SendMessageA(dialog, WM_PAINT, 0, 0);
        EXPECT_EQ(SwatchFills(dialog).size(), 3u);
        standin::Click(dialog, kSelect);
        SendMessageA(dialog, WM_PAINT, 0, 0);
        const std::vector<standin::Fill> fills = SwatchFills(dialog);
        // Two fills from opening, one from the first WM_PAINT, one from the pick and one from the
        // second WM_PAINT make five.
        ASSERT_EQ(fills.size(), 5u);
        EXPECT_EQ(fills.back().color, 0x0096FFB4u);
        EXPECT_EQ(standin::Fills().size(), fills.size());  // nothing else is filled
        for (const standin::Fill& fill : fills) {
            // FillRect leaves out the right and bottom edges, so the filled area is 27 by 10
            // pixels and begins one pixel in from the left and the top.
            EXPECT_EQ(fill.rect.left, 1);
            EXPECT_EQ(fill.rect.top, 1);
            EXPECT_EQ(fill.rect.right, 28);
            EXPECT_EQ(fill.rect.bottom, 11);
        }
        // Compared while the dialog is still open: a brush or DC held until closing would pass the
        // check after OpenOptions but fails here.
        EXPECT_EQ(standin::LiveDeviceContexts(), dcs);
        EXPECT_EQ(standin::LiveBrushes(), brushes);
        standin::PressEscape(dialog);
    });
    EXPECT_EQ(standin::LiveDeviceContexts(), dcs);
    EXPECT_EQ(standin::LiveBrushes(), brushes);
}

}  // namespace
