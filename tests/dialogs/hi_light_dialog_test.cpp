// The Hi-Light dialog: three bars, each routed to its own strength. The
// steps and endings are those of every dialog (option_dialogs_test.cpp).
#include <gtest/gtest.h>

#include "filters/tone/hi_light/hi_light_ids.h"
#include "tests/dialogs/plugin_dialog.h"

namespace {

class HiLightDialog : public PluginDialogTest {
protected:
    void SetUp() override {
        PluginDialogTest::SetUp();
        plugin = Load(ORMEL_02_PATH);
        ASSERT_NE(plugin.option, nullptr);
    }
    fs::path File() const { return dir / "ormel_02.dat"; }

    PluginExports plugin;
};

// Each bar moved its own way in one dialog: the record holds red, green and
// blue in that order.
TEST_F(HiLightDialog, EachBarSavesItsOwnStrength) {
    WriteFile(File(), HiLightRecord(1, 2, 3));
    OpenOptions(plugin, [](HWND dialog) {
        standin::Scroll(dialog, HI_LIGHT_RED_BAR, SB_LINERIGHT, 0);
        standin::Scroll(dialog, HI_LIGHT_GREEN_BAR, SB_PAGELEFT, 0);
        standin::Scroll(dialog, HI_LIGHT_BLUE_BAR, SB_THUMBTRACK, 5);
        EXPECT_EQ(standin::ControlText(dialog, HI_LIGHT_RED_READOUT), u"2");
        EXPECT_EQ(standin::ControlText(dialog, HI_LIGHT_GREEN_READOUT), u"1");
        EXPECT_EQ(standin::ControlText(dialog, HI_LIGHT_BLUE_READOUT), u"5");
        EXPECT_TRUE(standin::Click(dialog, IDOK));
    });
    EXPECT_EQ(ReadFile(File()), HiLightRecord(2, 1, 5));
}

}  // namespace
