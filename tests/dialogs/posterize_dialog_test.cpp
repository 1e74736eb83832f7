// The Posterize dialog: its readout shows the levels, levelIndex + 2, as an
// unsigned number. The steps and endings are those of every dialog
// (option_dialogs_test.cpp).
#include <gtest/gtest.h>

#include <climits>

#include "filters/tone/posterize/posterize_ids.h"
#include "tests/dialogs/plugin_dialog.h"

namespace {

class PosterizeDialog : public PluginDialogTest {
protected:
    void SetUp() override {
        PluginDialogTest::SetUp();
        plugin = Load(ORMEL_04_PATH);
        ASSERT_NE(plugin.option, nullptr);
    }

    PluginExports plugin;
};

TEST_F(PosterizeDialog, DraggingShowsTwoToTenLevelsForZeroToEight) {
    const char16_t* const levels[] = {u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"};
    OpenOptions(plugin, [&](HWND dialog) {
        EXPECT_EQ(standin::ControlText(dialog, POSTERIZE_LEVELS_READOUT), u"4");
        for (int position = 0; position <= 8; ++position) {
            standin::Scroll(dialog, POSTERIZE_LEVELS_BAR, SB_THUMBTRACK, position);
            EXPECT_EQ(standin::ControlText(dialog, POSTERIZE_LEVELS_READOUT), levels[position]);
        }
        standin::PressEscape(dialog);
    });
}

// Values only a damaged file holds show their levels wrapped as the
// readout's unsigned number.
TEST_F(PosterizeDialog, DamagedValuesShowTheirLevelsUnsigned) {
    const struct {
        int32_t stored;
        const char16_t* readout;
    } cases[] = {
        {12, u"14"},
        {-5, u"4294967293"},
        {INT32_MIN, u"2147483650"},
        {INT32_MAX, u"2147483649"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteFile(dir / "ormel_04.dat", PosterizeRecord(c.stored, 0));
        OpenOptions(plugin, [&](HWND dialog) {
            EXPECT_EQ(standin::ControlText(dialog, POSTERIZE_LEVELS_READOUT), c.readout);
            standin::PressEscape(dialog);
        });
    }
}

}  // namespace
