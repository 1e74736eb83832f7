// The Hi-Light dialog: three scroll bars bound to redPlus, greenPlus and
// bluePlus (0..5, page steps 1), each with its readout, routed by the bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>

#include "tests/dialogs/plugin_dialog.h"

namespace {

struct Bar {
    int bar;
    int readout;
};
constexpr Bar kBars[] = {{1001, 1004}, {1002, 1005}, {1003, 1006}};  // red, green, blue

using Strengths = std::array<int32_t, 3>;  // red, green, blue

class HiLightDialog : public PluginDialogTest {
protected:
    void SetUp() override {
        PluginDialogTest::SetUp();
        plugin = Load(ORMEL_02_PATH);
        ASSERT_NE(plugin.option, nullptr);
    }
    fs::path File() const { return dir / "ormel_02.dat"; }
    void Write(Strengths s) { WriteFile(File(), HiLightRecord(s[0], s[1], s[2])); }
    std::optional<Bytes> Saved() const { return ReadFile(File()); }

    PluginExports plugin;
};

void ExpectShows(HWND dialog, Strengths s) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(standin::ControlText(dialog, kBars[i].readout), Decimal(uint32_t(s[i]))) << i;
        EXPECT_EQ(standin::ScrollPosition(dialog, kBars[i].bar), std::clamp(s[i], 0, 5)) << i;
    }
}

TEST_F(HiLightDialog, OpensOnTheDefaultsInEitherLanguageAndOnTheFileValues) {
    for (const char* locale : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(locale);
        const ScopedLanguage language(locale);
        EXPECT_EQ(OpenOptions(plugin, [](HWND dialog) {
                      ExpectShows(dialog, {0, 0, 0});
                      EXPECT_TRUE(standin::PressEscape(dialog));
                  }),
                  1);
        EXPECT_FALSE(fs::exists(File()));
    }
    // Damaged values stand as they are until their bar moves.
    Write({1, 9, -2});
    OpenOptions(plugin, [](HWND dialog) {
        ExpectShows(dialog, {1, 9, -2});
        EXPECT_EQ(standin::ControlText(dialog, 1006), u"4294967294");
        standin::Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(Saved(), HiLightRecord(1, 9, -2));
}

// Each code on each bar changes that bar's value alone; before the scroll
// every readout and bar is set to something else, so the check shows that
// only the scrolled bar and its readout are sent again.
TEST_F(HiLightDialog, EveryScrollCodeOnEachBarFollowsTheTable) {
    const ScrollCase cases[] = {
        {1, SB_PAGELEFT, 0, 0},      {0, SB_PAGELEFT, 0, 0},      {3, SB_PAGELEFT, 0, 2},
        {4, SB_PAGERIGHT, 0, 5},     {5, SB_PAGERIGHT, 0, 5},     {2, SB_PAGERIGHT, 0, 3},
        {2, SB_LINELEFT, 0, 1},      {0, SB_LINELEFT, 0, 0},      {2, SB_LINERIGHT, 0, 3},
        {5, SB_LINERIGHT, 0, 5},     {2, SB_THUMBPOSITION, 5, 5}, {2, SB_THUMBTRACK, 0, 0},
        {2, SB_THUMBTRACK, 8, 8},    {2, SB_ENDSCROLL, 4, 2},     {2, SB_LEFT, 4, 2},
        {2, SB_RIGHT, 4, 2},
    };
    for (int which = 0; which < 3; ++which) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "bar " << kBars[which].bar << " from " << c.start
                                            << " code " << c.code << " thumb " << c.thumb);
            Strengths before = {3, 3, 3};
            before[which] = c.start;
            Strengths after = before;
            after[which] = c.expected;
            Write(before);
            OpenOptions(plugin, [&](HWND dialog) {
                ExpectShows(dialog, before);
                for (const Bar& b : kBars) {
                    SetDlgItemInt(dialog, b.readout, 99, FALSE);
                    const SCROLLINFO elsewhere{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 1, 0};
                    SetScrollInfo(GetDlgItem(dialog, b.bar), SB_CTL, &elsewhere, TRUE);
                }
                EXPECT_TRUE(standin::Scroll(dialog, kBars[which].bar, c.code, c.thumb));
                for (int i = 0; i < 3; ++i) {
                    const bool scrolled = i == which;
                    EXPECT_EQ(standin::ControlText(dialog, kBars[i].readout),
                              scrolled ? Decimal(uint32_t(after[i])) : u"99");
                    EXPECT_EQ(standin::ScrollPosition(dialog, kBars[i].bar),
                              scrolled ? std::clamp(after[i], 0, 5) : 1);
                }
                standin::Click(dialog, IDOK);
            });
            EXPECT_EQ(Saved(), HiLightRecord(after[0], after[1], after[2]));
        }
    }
}

TEST_F(HiLightDialog, DamagedStrengthsStepWithoutOverflow) {
    const struct {
        int32_t stored;
        int code;
        int32_t expected;
    } cases[] = {
        {9, SB_LINELEFT, 8},          {9, SB_LINERIGHT, 9},        {9, SB_PAGERIGHT, 5},
        {-2, SB_LINELEFT, -2},        {-2, SB_PAGELEFT, 0},        {-2, SB_PAGERIGHT, -1},
        {INT32_MIN, SB_LINELEFT, INT32_MIN}, {INT32_MAX, SB_LINERIGHT, INT32_MAX},
        {INT32_MAX, SB_PAGELEFT, INT32_MAX - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " code " << c.code);
        Write({0, c.stored, 0});
        OpenOptions(plugin, [&](HWND dialog) {
            standin::Scroll(dialog, 1002, c.code, 0);
            ExpectShows(dialog, {0, c.expected, 0});
            standin::PressEnter(dialog);
        });
        EXPECT_EQ(Saved(), HiLightRecord(0, c.expected, 0));
    }
}

TEST_F(HiLightDialog, OkAndEnterSaveWhileCancelEscapeAndTheCloseBoxLeaveTheFile) {
    for (const DialogEnding& c : kDialogEndings) {
        SCOPED_TRACE(c.what);
        Write({1, 2, 3});
        OpenOptions(plugin, [&](HWND dialog) {
            standin::Scroll(dialog, 1001, SB_LINERIGHT, 0);
            standin::Scroll(dialog, 1002, SB_PAGELEFT, 0);
            standin::Scroll(dialog, 1003, SB_THUMBTRACK, 5);
            EXPECT_TRUE(c.act(dialog));
            EXPECT_TRUE(standin::DialogEnded(dialog));
        });
        EXPECT_EQ(Saved(), c.saves ? HiLightRecord(2, 1, 5) : HiLightRecord(1, 2, 3));
    }
}

}  // namespace
