// The Burn dialog: one scroll bar bound to burnLevel (1..7, page steps 1),
// its readout, the reserved word, and the ways it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "tests/dialogs/plugin_dialog.h"

namespace {

constexpr int kBar = 1001;
constexpr int kReadout = 1002;

class BurnDialog : public PluginDialogTest {
protected:
    void SetUp() override {
        PluginDialogTest::SetUp();
        plugin = Load(ORMEL_03_PATH);
        ASSERT_NE(plugin.option, nullptr);
    }
    fs::path File() const { return dir / "ormel_03.dat"; }
    void WriteLevel(int32_t burnLevel, uint32_t reserved = 0) {
        WriteFile(File(), BurnRecord(burnLevel, reserved));
    }
    std::optional<Bytes> Saved() const { return ReadFile(File()); }

    PluginExports plugin;
};

// The readout as an unsigned number, the bar as the system holds it in range.
void ExpectShows(HWND dialog, int32_t burnLevel) {
    EXPECT_EQ(standin::ControlText(dialog, kReadout), Decimal(uint32_t(burnLevel)));
    EXPECT_EQ(standin::ScrollPosition(dialog, kBar), std::clamp(burnLevel, 1, 7));
}

TEST_F(BurnDialog, OpensOnTheStandardLevelInEitherLanguage) {
    for (const char* locale : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(locale);
        const ScopedLanguage language(locale);
        EXPECT_EQ(OpenOptions(plugin, [](HWND dialog) {
                      ExpectShows(dialog, 4);
                      EXPECT_TRUE(standin::PressEscape(dialog));
                  }),
                  1);
        EXPECT_FALSE(fs::exists(File()));
    }
}

// Before each scroll the readout and the bar are set to something else, so
// the check also shows that every code sends both again.
TEST_F(BurnDialog, EveryScrollCodeFollowsTheTableAndResendsBarAndReadout) {
    const ScrollCase cases[] = {
        {2, SB_PAGELEFT, 0, 1},       {3, SB_PAGELEFT, 0, 2},      {1, SB_PAGELEFT, 0, 1},
        {7, SB_PAGELEFT, 0, 6},       {5, SB_PAGERIGHT, 0, 6},     {6, SB_PAGERIGHT, 0, 7},
        {7, SB_PAGERIGHT, 0, 7},      {1, SB_PAGERIGHT, 0, 2},     {4, SB_LINELEFT, 0, 3},
        {1, SB_LINELEFT, 0, 1},       {4, SB_LINERIGHT, 0, 5},     {7, SB_LINERIGHT, 0, 7},
        {4, SB_THUMBPOSITION, 7, 7},  {4, SB_THUMBTRACK, 1, 1},    {4, SB_THUMBTRACK, 0, 0},
        {4, SB_THUMBTRACK, 9, 9},  // the thumb's word is taken as it comes
        {4, SB_ENDSCROLL, 7, 4},      {4, SB_LEFT, 7, 4},          {4, SB_RIGHT, 7, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " code " << c.code << " thumb " << c.thumb);
        WriteLevel(c.start, 0xCAFE);
        OpenOptions(plugin, [&](HWND dialog) {
            ExpectShows(dialog, c.start);
            SetDlgItemInt(dialog, kReadout, 99, FALSE);
            const SCROLLINFO elsewhere{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0,
                                       std::clamp(c.expected, 1, 7) % 7 + 1, 0};
            SetScrollInfo(GetDlgItem(dialog, kBar), SB_CTL, &elsewhere, TRUE);
            EXPECT_TRUE(standin::Scroll(dialog, kBar, c.code, c.thumb));
            ExpectShows(dialog, c.expected);
            standin::Click(dialog, IDOK);
        });
        EXPECT_EQ(Saved(), BurnRecord(c.expected, 0xCAFE));
    }
}

TEST_F(BurnDialog, DraggingShowsEveryLevel) {
    OpenOptions(plugin, [](HWND dialog) {
        for (int position = 1; position <= 7; ++position) {
            standin::Scroll(dialog, kBar, SB_THUMBTRACK, position);
            ExpectShows(dialog, position);
        }
        standin::Scroll(dialog, kBar, SB_ENDSCROLL, 0);
        ExpectShows(dialog, 7);
        standin::PressEnter(dialog);
    });
    EXPECT_EQ(Saved(), BurnRecord(7, 0));
}

// Values only a damaged file holds: shown as they stand until the bar
// moves, then stepped by the table's rules without overflowing.
TEST_F(BurnDialog, DamagedLevelsShowAsTheyStandAndStepWithoutOverflow) {
    const struct {
        int32_t stored;
        const char16_t* readout;
        int code;
        int32_t expected;
    } cases[] = {
        {12, u"12", SB_LINELEFT, 11},
        {12, u"12", SB_LINERIGHT, 12},
        {12, u"12", SB_PAGELEFT, 11},
        {12, u"12", SB_PAGERIGHT, 7},
        {-5, u"4294967291", SB_LINELEFT, -5},
        {-5, u"4294967291", SB_LINERIGHT, -4},
        {-5, u"4294967291", SB_PAGELEFT, 1},
        {-5, u"4294967291", SB_PAGERIGHT, -4},
        {INT32_MIN, u"2147483648", SB_LINELEFT, INT32_MIN},
        {INT32_MIN, u"2147483648", SB_PAGERIGHT, INT32_MIN + 1},
        {INT32_MAX, u"2147483647", SB_LINERIGHT, INT32_MAX},
        {INT32_MAX, u"2147483647", SB_PAGELEFT, INT32_MAX - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " code " << c.code);
        WriteLevel(c.stored);
        OpenOptions(plugin, [&](HWND dialog) {
            EXPECT_EQ(standin::ControlText(dialog, kReadout), c.readout);
            EXPECT_EQ(standin::ScrollPosition(dialog, kBar), std::clamp(c.stored, 1, 7));
            standin::Scroll(dialog, kBar, c.code, 0);
            ExpectShows(dialog, c.expected);
            standin::PressEnter(dialog);
        });
        EXPECT_EQ(Saved(), BurnRecord(c.expected, 0));
    }
}

// The reserved word goes back as the record holds it: as read from a file,
// and still so after the file is gone and the defaults set only burnLevel.
TEST_F(BurnDialog, TheReservedWordKeepsItsValueAlsoUnderTheDefaults) {
    WriteLevel(6, 0x11223344);
    OpenOptions(plugin, [](HWND dialog) {
        standin::Scroll(dialog, kBar, SB_LINELEFT, 0);
        standin::Click(dialog, IDOK);
    });
    EXPECT_EQ(Saved(), BurnRecord(5, 0x11223344));
    fs::remove(File());
    OpenOptions(plugin, [](HWND dialog) {
        ExpectShows(dialog, 4);
        standin::Click(dialog, IDOK);
    });
    EXPECT_EQ(Saved(), BurnRecord(4, 0x11223344));
}

TEST_F(BurnDialog, OkAndEnterSaveWhileCancelEscapeAndTheCloseBoxLeaveTheFile) {
    for (const DialogEnding& c : kDialogEndings) {
        SCOPED_TRACE(c.what);
        WriteLevel(3, 0xA5A5A5A5);
        OpenOptions(plugin, [&](HWND dialog) {
            standin::Scroll(dialog, kBar, SB_PAGERIGHT, 0);
            EXPECT_TRUE(c.act(dialog));
            EXPECT_TRUE(standin::DialogEnded(dialog));
        });
        EXPECT_EQ(Saved(), BurnRecord(c.saves ? 4 : 3, 0xA5A5A5A5));
    }
}

}  // namespace
