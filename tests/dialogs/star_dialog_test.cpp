// The Dim and Softly dialogs: three channel boxes read on OK, the range bar
// stepping by 1 within 1..6 or 1..8, and its readout 2 x range - 1.
#include <gtest/gtest.h>

#include "tests/dialogs/plugin_dialog.h"

namespace {

constexpr int kRedBox = 1010, kGreenBox = 1011, kBlueBox = 1012;
constexpr int kBar = 1009, kReadout = 1015;

struct StarPlugin {
    const char* name;
    const char* path;
    const char* file;
    int32_t maximum;
    int32_t defaultRange;
    const char16_t* blueText;
};

void PrintTo(const StarPlugin& plugin, std::ostream* out) { *out << plugin.name; }

const StarPlugin kPlugins[] = {
    {"Dim", ORMEL_09_PATH, "ormel_09.dat", 6, 1, u"Bule"},
    {"Softly", ORMEL_08_PATH, "ormel_08.dat", 8, 3, u"Blue"},
};

class StarDialog : public PluginDialogTest, public testing::WithParamInterface<StarPlugin> {
protected:
    void SetUp() override {
        PluginDialogTest::SetUp();
        plugin = Load(GetParam().path);
        ASSERT_NE(plugin.option, nullptr);
    }
    void WriteRecord(int32_t range, int32_t red, int32_t green, int32_t blue) {
        WriteFile(dir / GetParam().file, Words({range, red, green, blue}));
    }
    std::optional<Bytes> Saved() { return ReadFile(dir / GetParam().file); }

    PluginExports plugin;
};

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

// Line and page steps are both 1, held within 1..maximum at either end.
TEST_P(StarDialog, LineAndPageStepsByOneWithinTheRange) {
    const int32_t top = GetParam().maximum;
    const struct {
        int32_t start;
        int code;
        int32_t expected;
    } cases[] = {
        {top, SB_LINERIGHT, top}, {top, SB_PAGERIGHT, top}, {top - 1, SB_PAGERIGHT, top},
        {top - 1, SB_LINERIGHT, top}, {top, SB_PAGELEFT, top - 1}, {2, SB_PAGELEFT, 1},
        {2, SB_LINELEFT, 1}, {1, SB_LINELEFT, 1}, {1, SB_PAGELEFT, 1}, {1, SB_PAGERIGHT, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " code " << c.code);
        WriteRecord(c.start, 1, 1, 1);
        OpenOptions(plugin, [&](HWND dialog) {
            EXPECT_TRUE(standin::Scroll(dialog, kBar, c.code, 0));
            ExpectRange(dialog, c.expected);
            EXPECT_TRUE(standin::PressEnter(dialog));
        });
        EXPECT_EQ(Saved(), Words({c.expected, 1, 1, 1}));
    }
}

TEST_P(StarDialog, ReadoutShowsTheOddDistanceOfTheFarthestRing) {
    OpenOptions(plugin, [&](HWND dialog) {
        for (int32_t range = 1; range <= GetParam().maximum; ++range) {
            EXPECT_TRUE(standin::Scroll(dialog, kBar, SB_THUMBTRACK, range));
            ExpectRange(dialog, range);
        }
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
    OpenOptions(plugin, [](HWND dialog) {
        standin::Click(dialog, kGreenBox);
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
