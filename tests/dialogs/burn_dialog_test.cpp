// The Burn dialog: the reserved word beside burnLevel. The steps and endings
// are those of every dialog (option_dialogs_test.cpp).
#include <gtest/gtest.h>

#include "filters/tone/burn/burn_ids.h"
#include "tests/dialogs/plugin_dialog.h"

namespace {

class BurnDialog : public PluginDialogTest {
protected:
    void SetUp() override {
        PluginDialogTest::SetUp();
        plugin = Load(ORMEL_03_PATH);
        ASSERT_NE(plugin.option, nullptr);
    }
    fs::path File() const { return dir / "ormel_03.dat"; }
    std::optional<Bytes> Saved() const { return ReadFile(File()); }

    PluginExports plugin;
};

// The reserved word goes back as the record holds it: as read from a file,
// and still so after the file is gone and the defaults set only burnLevel.
TEST_F(BurnDialog, TheReservedWordKeepsItsValueAlsoUnderTheDefaults) {
    WriteFile(File(), BurnRecord(6, 0x11223344));
    OpenOptions(plugin, [](HWND dialog) {
        standin::Scroll(dialog, BURN_LEVEL_BAR, SB_LINELEFT, 0);
        standin::Click(dialog, IDOK);
    });
    EXPECT_EQ(Saved(), BurnRecord(5, 0x11223344));
    fs::remove(File());
    OpenOptions(plugin, [](HWND dialog) {
        EXPECT_EQ(standin::ControlText(dialog, BURN_LEVEL_READOUT), u"4");
        EXPECT_EQ(standin::ScrollPosition(dialog, BURN_LEVEL_BAR), 4);
        standin::Click(dialog, IDOK);
    });
    EXPECT_EQ(Saved(), BurnRecord(4, 0x11223344));
}

}  // namespace
