// The frame's dialog bindings on a fixture plug-in that combines them all:
// two colours with their own custom colours, a colour button that also
// selects a radio button, a check box, a 32-bit radio field, a 2 x v - 1 readout.
#include <gtest/gtest.h>

#include "tests/dialogs/plugin_dialog.h"

namespace {

constexpr int kFlag = 1030, kFirstRadio = 1040, kPaintRadio = 1043;
constexpr int kBar = 1009, kReadout = 1015;
constexpr int kHighSwatch = 1021, kHighSelect = 1008, kLowSwatch = 1022, kLowSelect = 1014;
constexpr size_t kFlagOffset = 4, kMethodOffset = 8, kHighOffset = 12, kLowOffset = 80;

class FrameBindings : public PluginDialogTest {
protected:
    void SetUp() override {
        PluginDialogTest::SetUp();
        plugin = Load(FRAME_FIXTURE);
        ASSERT_NE(plugin.option, nullptr);
    }
    fs::path File() const { return dir / "fixture.dat"; }

    // Opens the dialog, lets `user` act, and ends it with OK.
    Bytes SavedAfter(const std::function<void(HWND)>& user) {
        OpenOptions(plugin, [&](HWND dialog) {
            user(dialog);
            EXPECT_TRUE(standin::PressEnter(dialog));
        });
        const std::optional<Bytes> saved = ReadFile(File());
        EXPECT_TRUE(saved.has_value());
        return saved.value_or(Bytes(148));
    }

    std::vector<int> CheckedRadios(HWND dialog) {
        std::vector<int> checked;
        for (int id = kFirstRadio; id <= kPaintRadio; ++id)
            if (standin::IsChecked(dialog, id)) checked.push_back(id);
        return checked;
    }

    PluginExports plugin;
};

TEST_F(FrameBindings, OpensWithEverySwatchReadoutCheckAndRadioFromTheRecord) {
    OpenOptions(plugin, [&](HWND dialog) {
        EXPECT_EQ(standin::SwatchColor(dialog, kHighSwatch), 0x00FFFFFFu);
        EXPECT_EQ(standin::SwatchColor(dialog, kLowSwatch), 0x00000000u);
        for (int id : {1005, 1006, 1007}) EXPECT_EQ(standin::ControlText(dialog, id), u"255");
        for (int id : {1011, 1012, 1013}) EXPECT_EQ(standin::ControlText(dialog, id), u"0");
        EXPECT_TRUE(standin::IsChecked(dialog, kFlag));
        EXPECT_EQ(CheckedRadios(dialog), std::vector<int>{1041});
        EXPECT_EQ(standin::ControlText(dialog, kReadout), u"5");
        EXPECT_EQ(standin::ScrollPosition(dialog, kBar), 3);
        // Opening paints both swatches in their order, the first paint message both again.
        std::vector<HWND> painted;
        for (const standin::Fill& fill : standin::Fills()) painted.push_back(fill.window);
        const HWND high = GetDlgItem(dialog, kHighSwatch), low = GetDlgItem(dialog, kLowSwatch);
        EXPECT_EQ(painted, (std::vector<HWND>{high, low, high, low}));
        EXPECT_TRUE(standin::PressEscape(dialog));
    });
    EXPECT_FALSE(ReadFile(File()).has_value());
    EXPECT_EQ(standin::LiveBrushes(), 0);
    EXPECT_EQ(standin::LiveDeviceContexts(), 0);
}

TEST_F(FrameBindings, CheckBoxReachesTheRecordOnlyOnOk) {
    OpenOptions(plugin, [](HWND dialog) {
        EXPECT_TRUE(standin::Click(dialog, kFlag));
        EXPECT_TRUE(standin::PressEscape(dialog));
    });
    EXPECT_FALSE(ReadFile(File()).has_value());
    EXPECT_EQ(WordAt(SavedAfter([](HWND dialog) { standin::Click(dialog, kFlag); }), kFlagOffset), 0u);
    EXPECT_EQ(WordAt(SavedAfter([](HWND) {}), kFlagOffset), 0u);
    EXPECT_EQ(WordAt(SavedAfter([](HWND dialog) { standin::Click(dialog, kFlag); }), kFlagOffset), 1u);
}

// A colour button bound to a radio button selects it whether the picker was
// confirmed or cancelled; the other colour's button leaves the group alone.
TEST_F(FrameBindings, ColourButtonAlsoSelectsItsRadioButton) {
    standin::SetColorPickerDriver([](const CHOOSECOLORA&) { return std::optional<COLORREF>(); });
    const Bytes cancelled = SavedAfter([&](HWND dialog) {
        EXPECT_TRUE(standin::Click(dialog, kHighSelect));
        EXPECT_EQ(CheckedRadios(dialog), std::vector<int>{kPaintRadio});
        EXPECT_EQ(standin::SwatchColor(dialog, kHighSwatch), 0x00FFFFFFu);
    });
    EXPECT_EQ(WordAt(cancelled, kMethodOffset), 3u);
    EXPECT_EQ(WordAt(cancelled, kHighOffset), 0x00FFFFFFu);

    WriteFile(File(), {});  // an empty file keeps the record: method 3 stays
    standin::SetColorPickerDriver([](const CHOOSECOLORA& choose) {
        standin::PickerAddCustomColor(choose, 0x00123456);
        return std::optional<COLORREF>(0x00123456);
    });
    const Bytes picked = SavedAfter([&](HWND dialog) {
        EXPECT_TRUE(standin::Click(dialog, kFirstRadio));
        EXPECT_TRUE(standin::Click(dialog, kLowSelect));
        EXPECT_EQ(CheckedRadios(dialog), std::vector<int>{kFirstRadio});
        EXPECT_EQ(standin::SwatchColor(dialog, kLowSwatch), 0x00123456u);
        EXPECT_EQ(standin::ControlText(dialog, 1011), u"86");
        EXPECT_EQ(standin::ControlText(dialog, 1012), u"52");
        EXPECT_EQ(standin::ControlText(dialog, 1013), u"18");
    });
    EXPECT_EQ(WordAt(picked, kMethodOffset), 0u);
    EXPECT_EQ(WordAt(picked, kLowOffset), 0x00123456u);
    EXPECT_EQ(WordAt(picked, kLowOffset + 4), 0x00123456u);  // its first custom colour
    for (size_t slot = 1; slot < 16; ++slot)
        EXPECT_EQ(WordAt(picked, kLowOffset + 4 + 4 * slot), 0x00808080u) << slot;
    for (size_t slot = 0; slot < 16; ++slot)
        EXPECT_EQ(WordAt(picked, kHighOffset + 4 + 4 * slot), 0x00808080u) << slot;
}

TEST_F(FrameBindings, TwiceMinusOneReadout) {
    OpenOptions(plugin, [](HWND dialog) {
        for (int value = 1; value <= 6; ++value) {
            EXPECT_TRUE(standin::Scroll(dialog, kBar, SB_THUMBTRACK, value));
            EXPECT_EQ(standin::ControlText(dialog, kReadout), Decimal(2 * value - 1)) << value;
        }
        EXPECT_TRUE(standin::PressEscape(dialog));
    });
}

// A radio index that only a damaged file can hold selects no button, and the
// extremes of a 32-bit field neither overflow nor select one by wrapping.
TEST_F(FrameBindings, OutOfRangeRadioIndexSelectsNothing) {
    for (int32_t method : {4, -1, INT32_MIN, INT32_MAX}) {
        Bytes record = Words({3, 1, uint32_t(method), 0x00FFFFFF});
        record.resize(148, 0);
        WriteFile(File(), record);
        OpenOptions(plugin, [&](HWND dialog) {
            EXPECT_TRUE(CheckedRadios(dialog).empty()) << method;
            EXPECT_TRUE(standin::PressEscape(dialog));
        });
    }
}

}  // namespace
