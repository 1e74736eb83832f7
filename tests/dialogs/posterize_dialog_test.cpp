// The Posterize dialog: one scroll bar bound to levelIndex (0..8, page left
// 1, page right 2), its readout levelIndex + 2, and the ways it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "tests/dialogs/plugin_dialog.h"

namespace {

constexpr int kBar = 1001;
constexpr int kReadout = 1004;

class PosterizeDialog : public PluginDialogTest {
protected:
    void SetUp() override {
        PluginDialogTest::SetUp();
        plugin = Load(ORMEL_04_PATH);
        ASSERT_NE(plugin.option, nullptr);
    }
    void WriteLevelIndex(int32_t levelIndex) {
        WriteFile(dir / "ormel_04.dat", PosterizeRecord(levelIndex, 0));
    }
    std::optional<Bytes> Saved() { return ReadFile(dir / "ormel_04.dat"); }

    PluginExports plugin;
};

// What the dialog shows for a value: the readout as an unsigned number, the
// bar as the system holds its position within the range.
std::u16string Readout(int32_t levelIndex) {
    const std::string digits = std::to_string(uint32_t(levelIndex) + 2u);
    return {digits.begin(), digits.end()};
}
int BarPosition(int32_t levelIndex) { return std::clamp(levelIndex, 0, 8); }

void ExpectShows(HWND dialog, int32_t levelIndex) {
    EXPECT_EQ(standin::ControlText(dialog, kReadout), Readout(levelIndex));
    EXPECT_EQ(standin::ScrollPosition(dialog, kBar), BarPosition(levelIndex));
}

TEST_F(PosterizeDialog, OpensWithTheDefaultFourLevels) {
    OpenOptions(plugin, [](HWND dialog) {
        EXPECT_EQ(standin::ControlText(dialog, kReadout), u"4");
        EXPECT_EQ(standin::ScrollPosition(dialog, kBar), 2);
        EXPECT_TRUE(standin::PressEscape(dialog));
    });
}

// Before each scroll the readout and the bar are set to something else, so
// the check also shows that every code sends both again.
TEST_F(PosterizeDialog, EveryScrollCodeFollowsTheTableAndResendsBarAndReadout) {
    const ScrollCase cases[] = {
        {5, SB_PAGERIGHT, 0, 7},  {7, SB_PAGERIGHT, 0, 8},      {6, SB_PAGERIGHT, 0, 8},
        {8, SB_PAGERIGHT, 0, 8},  {8, SB_PAGELEFT, 0, 7},       {5, SB_PAGELEFT, 0, 4},
        {1, SB_PAGELEFT, 0, 0},   {0, SB_PAGELEFT, 0, 0},       {3, SB_LINELEFT, 0, 2},
        {0, SB_LINELEFT, 0, 0},   {3, SB_LINERIGHT, 0, 4},      {8, SB_LINERIGHT, 0, 8},
        {3, SB_THUMBPOSITION, 6, 6}, {3, SB_THUMBTRACK, 1, 1},  {3, SB_THUMBTRACK, 0, 0},
        {3, SB_THUMBTRACK, 12, 12},  // the thumb's word is taken as it comes
        {3, SB_ENDSCROLL, 7, 3},  {3, SB_LEFT, 7, 3},           {3, SB_RIGHT, 7, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " code " << c.code << " thumb " << c.thumb);
        WriteLevelIndex(c.start);
        OpenOptions(plugin, [&](HWND dialog) {
            ExpectShows(dialog, c.start);
            SetDlgItemInt(dialog, kReadout, 99, FALSE);
            const SCROLLINFO elsewhere{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0,
                                       (BarPosition(c.expected) + 4) % 9, 0};
            SetScrollInfo(GetDlgItem(dialog, kBar), SB_CTL, &elsewhere, TRUE);
            EXPECT_TRUE(standin::Scroll(dialog, kBar, c.code, c.thumb));
            ExpectShows(dialog, c.expected);
            standin::Click(dialog, IDOK);
        });
        EXPECT_EQ(Saved(), PosterizeRecord(c.expected, 0));
    }
}

TEST_F(PosterizeDialog, PagesRightFromFiveReachEightAndPageLeftReturnsBySingleSteps) {
    WriteLevelIndex(5);
    OpenOptions(plugin, [](HWND dialog) {
        for (int32_t expected : {7, 8, 8}) {
            standin::Scroll(dialog, kBar, SB_PAGERIGHT, 0);
            ExpectShows(dialog, expected);
        }
        for (int32_t expected : {7, 6}) {
            standin::Scroll(dialog, kBar, SB_PAGELEFT, 0);
            ExpectShows(dialog, expected);
        }
        standin::PressEnter(dialog);
    });
    EXPECT_EQ(Saved(), PosterizeRecord(6, 0));
}

TEST_F(PosterizeDialog, DraggingShowsTwoToTenLevelsForZeroToEight) {
    OpenOptions(plugin, [](HWND dialog) {
        for (int position = 0; position <= 8; ++position) {
            standin::Scroll(dialog, kBar, SB_THUMBTRACK, position);
            EXPECT_EQ(standin::ControlText(dialog, kReadout), Readout(position));
            EXPECT_EQ(standin::ScrollPosition(dialog, kBar), position);
        }
        standin::Scroll(dialog, kBar, SB_ENDSCROLL, 0);
        ExpectShows(dialog, 8);
        standin::PressEnter(dialog);
    });
    EXPECT_EQ(Saved(), PosterizeRecord(8, 0));
}

// Values only a damaged file holds: shown unclamped, then stepped by the
// table's rules from where they stand, never overflowing.
TEST_F(PosterizeDialog, DamagedValuesShowAsTheyStandAndStepWithoutOverflow) {
    const struct {
        int32_t stored;
        const char16_t* readout;
        int code;
        int32_t expected;
    } cases[] = {
        {12, u"14", SB_LINELEFT, 11},
        {12, u"14", SB_LINERIGHT, 12},
        {12, u"14", SB_PAGELEFT, 11},
        {12, u"14", SB_PAGERIGHT, 8},
        {-5, u"4294967293", SB_LINELEFT, -5},
        {-5, u"4294967293", SB_LINERIGHT, -4},
        {-5, u"4294967293", SB_PAGELEFT, 0},
        {-5, u"4294967293", SB_PAGERIGHT, -3},
        {INT32_MIN, u"2147483650", SB_LINELEFT, INT32_MIN},
        {INT32_MIN, u"2147483650", SB_LINERIGHT, INT32_MIN + 1},
        {INT32_MIN, u"2147483650", SB_PAGELEFT, 0},
        {INT32_MIN, u"2147483650", SB_PAGERIGHT, INT32_MIN + 2},
        {INT32_MAX, u"2147483649", SB_LINELEFT, INT32_MAX - 1},
        {INT32_MAX, u"2147483649", SB_LINERIGHT, INT32_MAX},
        {INT32_MAX, u"2147483649", SB_PAGELEFT, INT32_MAX - 1},
        {INT32_MAX, u"2147483649", SB_PAGERIGHT, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " code " << c.code);
        WriteLevelIndex(c.stored);
        OpenOptions(plugin, [&](HWND dialog) {
            EXPECT_EQ(standin::ControlText(dialog, kReadout), c.readout);
            EXPECT_EQ(standin::ScrollPosition(dialog, kBar), BarPosition(c.stored));
            standin::Scroll(dialog, kBar, c.code, 0);
            ExpectShows(dialog, c.expected);
            standin::PressEnter(dialog);
        });
        EXPECT_EQ(Saved(), PosterizeRecord(c.expected, 0));
    }
}

TEST_F(PosterizeDialog, OkAndEnterSaveWhileCancelEscapeAndTheCloseBoxDoNot) {
    for (const DialogEnding& c : kDialogEndings) {
        SCOPED_TRACE(c.what);
        WriteLevelIndex(3);
        OpenOptions(plugin, [&](HWND dialog) {
            standin::Scroll(dialog, kBar, SB_LINERIGHT, 0);
            EXPECT_TRUE(c.act(dialog));
            EXPECT_TRUE(standin::DialogEnded(dialog));
        });
        EXPECT_EQ(Saved(), PosterizeRecord(c.saves ? 4 : 3, 0));
    }
}

}  // namespace
