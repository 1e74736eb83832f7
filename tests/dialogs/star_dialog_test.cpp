// The Dim and Softly dialogs: three channel boxes read on OK, and the range
// with its readout 2 x range - 1. The range's steps and the endings are those
// of every dialog (option_dialogs_test.cpp).
#include <gtest/gtest.h>

#include "filters/neighbourhood/star_ids.h"
#include "tests/dialogs/plugin_dialog.h"

namespace {

// Opens the options of two plug-ins whose dialogs share control ids and a record of four 32-bit
// words: range, red, green, blue. SetUp loads the plug-in, a test may write a record first, a
// scripted user then reads and works the controls, and the file is compared once the dialog has
// closed. What differs between the two, such as the default range and one label, comes from
// kPlugins, so each test runs once for each entry there.
constexpr int kRedBox = STAR_RED_BOX, kGreenBox = STAR_GREEN_BOX, kBlueBox = STAR_BLUE_BOX;
constexpr int kBar = STAR_RANGE_BAR, kReadout = STAR_RANGE_READOUT;

struct StarPlugin {
    const char* name;
    const char* path;
    const char* file;
    int32_t defaultRange;
    const char16_t* blueText;
};

// GoogleTest finds this overload through the argument's namespace and names the plug-in in failure
// messages instead of dumping the struct's bytes.
void PrintTo(const StarPlugin& plugin, std::ostream* out) { *out << plugin.name; }

const StarPlugin kPlugins[] = {
    {"Dim", ORMEL_09_PATH, "ormel_09.dat", 1, u"Bule"},
    {"Softly", ORMEL_08_PATH, "ormel_08.dat", 3, u"Blue"},
};

class StarDialog : public PluginDialogTest, public testing::WithParamInterface<StarPlugin> {
protected:
    void SetUp() override {
        PluginDialogTest::SetUp();
        plugin = Load(GetParam().path);
        // A fatal failure here keeps GoogleTest from running the test body, so no test calls a
        // null option function.
        ASSERT_NE(plugin.option, nullptr);
    }
    void WriteRecord(int32_t range, int32_t red, int32_t green, int32_t blue) {
        WriteFile(dir / GetParam().file, Words({range, red, green, blue}));
    }
    std::optional<Bytes> Saved() { return ReadFile(dir / GetParam().file); }

    PluginExports plugin;
};

// A range of 2 reads "3" on the readout, while the bar stands at 2 itself.
void ExpectRange(HWND dialog, int32_t range) {
    EXPECT_EQ(standin::ControlText(dialog, kReadout), Decimal(uint32_t(2 * range - 1)));
    EXPECT_EQ(standin::ScrollPosition(dialog, kBar), range);
}

TEST_P(StarDialog, OpensWithEveryBoxCheckedAndTheDefaultRange) {
    OpenOptions(plugin, [&](HWND dialog) {
        for (int id : {kRedBox, kGreenBox, kBlueBox}) EXPECT_TRUE(standin::IsChecked(dialog, id)) << id;
        EXPECT_EQ(standin::ControlText(dialog, kBlueBox), GetParam().blueText);
        ExpectRange(dialog, GetParam().defaultRange);
        EXPECT_TRUE(standin::PressEscape(dialog));
    });
    // Escape with no record to start from must not create one.
    EXPECT_FALSE(Saved().has_value());
}

TEST_P(StarDialog, OpensFromTheRecord) {
    WriteRecord(2, 0, 1, 0);
    OpenOptions(plugin, [](HWND dialog) {
        EXPECT_FALSE(standin::IsChecked(dialog, kRedBox));
        EXPECT_TRUE(standin::IsChecked(dialog, kGreenBox));
        EXPECT_FALSE(standin::IsChecked(dialog, kBlueBox));
        ExpectRange(dialog, 2);
        EXPECT_TRUE(standin::PressEscape(dialog));
    });
}

// The boxes reach the record only on OK; a range moved and cancelled never
// reaches the file.
TEST_P(StarDialog, BoxesAreReadOnOkOnly) {
    WriteRecord(2, 1, 1, 1);
    OpenOptions(plugin, [](HWND dialog) {
        standin::Click(dialog, kRedBox);
        standin::Scroll(dialog, kBar, SB_LINERIGHT, 0);
        EXPECT_TRUE(standin::Click(dialog, IDCANCEL));
    });
    EXPECT_EQ(Saved(), Words({2, 1, 1, 1}));
    // This second dialog saves, so a red box or a range left over from the cancelled one would
    // show up in the bytes.
    OpenOptions(plugin, [](HWND dialog) {
        standin::Click(dialog, kGreenBox);
        // Three clicks toggle blue from 1 to 0, as one click does for green.
        standin::Click(dialog, kBlueBox);
        standin::Click(dialog, kBlueBox);
        standin::Click(dialog, kBlueBox);
        EXPECT_TRUE(standin::Click(dialog, IDOK));
    });
    EXPECT_EQ(Saved(), Words({2, 1, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Plugins, StarDialog, testing::ValuesIn(kPlugins),
                         [](const testing::TestParamInfo<StarPlugin>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
