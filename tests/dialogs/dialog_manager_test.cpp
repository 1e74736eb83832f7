// The stand-in's dialog manager, drawing record and colour picker, on
// fixture templates with a procedure that records what it is sent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/standin/standin.h"
#include "tests/dialogs/plugin_dialog.h"

namespace {

// Checks a simulated Windows dialog manager by opening fixture templates and comparing the exact
// messages the dialog procedure gets. A driver callback plays the user: it runs inside the modal
// DialogBoxParamA call, once the dialog has opened, and whatever it leaves open ends with result
// 0. The procedure appends to one global list and takes its replies from one global hook, so the
// fixture resets both before each of its tests. Later tests cover recorded fills with their brush
// and device context counts, and the colour picker, which has a driver of its own.
constexpr UINT kClose = 0x0010;  // WM_CLOSE

// One call of the dialog procedure without its window. The defaulted comparison covers all three
// fields, so whole message lists can be compared with EXPECT_EQ.
struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Message&) const = default;
};

// Global because a dialog procedure is a plain function pointer and cannot carry a test's state.
// Run clears it again once the dialog is open, so a test body sees just what its own actions
// caused.
std::vector<Message> Received;
// What the procedure answers; 0 for everything when unset.
std::function<INT_PTR(HWND, UINT, WPARAM)> Answer;

// Records before it asks Answer, so a message is listed even when the answer to it ends the
// dialog.
INT_PTR CALLBACK RecordingProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Received.push_back({message, wParam, lParam});
    return Answer ? Answer(dialog, message, wParam) : 0;
}

// Builds the WM_COMMAND that a button press is expected to send: the ID in the low word,
// notification code 0 in the high word, and the control's handle as lParam. The cast to uint16_t
// keeps the high word zero. Call it while the dialog exists, because GetDlgItem returns null
// afterwards and the comparison would then fail.
Message Command(HWND dialog, int id) {
    return {WM_COMMAND, WPARAM(uint16_t(id)), LPARAM(GetDlgItem(dialog, id))};
}

// Gives each test the loaded fixture module, an empty message list and no Answer. Drivers and the
// creation failure switch are set through free functions and would outlast a test, so TearDown
// puts them back before it frees the module.
class DialogManager : public testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryA(MANAGER_FIXTURE);
        ASSERT_NE(module, nullptr);
        Received.clear();
        Answer = nullptr;
    }
    void TearDown() override {
        standin::SetDialogDriver(nullptr);
        standin::SetColorPickerDriver(nullptr);
        standin::SetDialogCreationFailure(false);
        FreeLibrary(module);
    }

    // Runs the template with `user` acting on the open dialog; the messages
    // of the opening are left out of Received.
    INT_PTR Run(const char* name, std::function<void(HWND)> user) {
        // The driver holds `user` by reference, which is valid because DialogBoxParamA is modal
        // and returns before Run does. It stays installed after Run, so a test that later opens a
        // dialog directly must set another driver, or nullptr, first.
        standin::SetDialogDriver([&](HWND dialog) {
            Received.clear();
            user(dialog);
        });
        // Init parameter 0 is passed here; a test that cares about the lParam of WM_INITDIALOG
        // calls DialogBoxParamA itself.
        return DialogBoxParamA(module, name, nullptr, RecordingProcedure, 0);
    }

    HMODULE module = nullptr;
};

TEST_F(DialogManager, OpensWithInitDialogThenOnePaintThenTheDriver) {
    HWND seen = nullptr;
    standin::SetDialogDriver([&](HWND dialog) {
        seen = dialog;
        // An ASSERT in a driver leaves just the lambda. The dialog would then still be open and
        // end with 0, so the expected 42 below would fail as well.
        ASSERT_EQ(Received.size(), 2u);
        // WM_INITDIALOG carries the handle of control 7 as wParam, and as lParam the 77 given to
        // DialogBoxParamA.
        EXPECT_EQ(Received[0], (Message{WM_INITDIALOG, WPARAM(GetDlgItem(dialog, 7)), 77}));
        EXPECT_EQ(Received[1], (Message{WM_PAINT, 0, 0}));
        EXPECT_FALSE(standin::DialogEnded(dialog));
        // EndDialog stores the result and marks the dialog as ended; the windows go away after the
        // driver has returned.
        EXPECT_TRUE(EndDialog(dialog, 42));
        EXPECT_TRUE(standin::DialogEnded(dialog));
        // Until the driver returns the dialog is still there to look at.
        EXPECT_TRUE(standin::HasControl(dialog, 7));
    });
    // The loader's name lookup ignores case.
    EXPECT_EQ(DialogBoxParamA(module, "managerdlg", nullptr, RecordingProcedure, 77), 42);
    EXPECT_EQ(standin::LastDialogResult(), 42);
    // Still the two messages of the opening: neither ending nor destroying the dialog sends
    // another to the procedure.
    EXPECT_EQ(Received.size(), 2u);
    // The handle is stale from here on. Lookups through it must fail quietly instead of finding
    // the old controls.
    EXPECT_FALSE(standin::HasControl(seen, 7));
    EXPECT_EQ(GetDlgItem(seen, 7), nullptr);
    EXPECT_FALSE(EndDialog(seen, 1));
}

TEST_F(DialogManager, EndsWithZeroWhenTheDriverLeavesItOpen) {
    EXPECT_EQ(Run("MANAGERDLG", [](HWND) {}), 0);
    // Having no driver at all counts the same as a driver that does nothing: the dialog opens and
    // ends with 0.
    standin::SetDialogDriver(nullptr);
    EXPECT_EQ(DialogBoxParamA(module, "MANAGERDLG", nullptr, RecordingProcedure, 0), 0);
    // A template without controls opens too, with no control for WM_INITDIALOG.
    Received.clear();
    EXPECT_EQ(DialogBoxParamA(module, "EMPTYDLG", nullptr, RecordingProcedure, 5), 0);
    EXPECT_EQ(Received, (std::vector<Message>{{WM_INITDIALOG, 0, 5}, {WM_PAINT, 0, 0}}));
}

TEST_F(DialogManager, EndedDuringInitDialogGetsNoPaintAndNoDriver) {
    // Set before the dialog opens, since WM_INITDIALOG arrives ahead of any driver. The result 3
    // must survive although the paint and the driver are skipped.
    Answer = [](HWND dialog, UINT message, WPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) EndDialog(dialog, 3);
        return 1;
    };
    bool driven = false;
    standin::SetDialogDriver([&](HWND) { driven = true; });
    EXPECT_EQ(DialogBoxParamA(module, "MANAGERDLG", nullptr, RecordingProcedure, 0), 3);
    EXPECT_FALSE(driven);
    ASSERT_EQ(Received.size(), 1u);
    EXPECT_EQ(Received[0].message, UINT(WM_INITDIALOG));
}

TEST_F(DialogManager, FailsWithMinusOneBeforeTheProcedureRuns) {
    bool driven = false;
    standin::SetDialogDriver([&](HWND) { driven = true; });
    // Each name fails while the dialog is being created, so the result is -1 and the procedure
    // gets no message, not even WM_INITDIALOG.
    for (const char* name : {"NOSUCHDLG", "OLDSTYLEDLG", "UNKNOWNCLASSDLG"}) {
        EXPECT_EQ(DialogBoxParamA(module, name, nullptr, RecordingProcedure, 0), -1) << name;
    }
    EXPECT_EQ(DialogBoxParamA(nullptr, "MANAGERDLG", nullptr, RecordingProcedure, 0), -1);
    // The switch makes a template fail that otherwise opens. Switching it off below and getting 0
    // shows that the switch was the cause and that the failures left nothing behind.
    standin::SetDialogCreationFailure(true);
    EXPECT_EQ(DialogBoxParamA(module, "MANAGERDLG", nullptr, RecordingProcedure, 0), -1);
    // A failed creation is recorded as the last result too, not just the result of a dialog that
    // ran.
    EXPECT_EQ(standin::LastDialogResult(), -1);
    EXPECT_TRUE(Received.empty());
    EXPECT_FALSE(driven);
    standin::SetDialogCreationFailure(false);
    EXPECT_EQ(DialogBoxParamA(module, "MANAGERDLG", nullptr, RecordingProcedure, 0), 0);
    EXPECT_TRUE(driven);
}

TEST_F(DialogManager, ControlsCarryTheirTemplateTextAndSize) {
    Run("MANAGERDLG", [](HWND dialog) {
        EXPECT_EQ(standin::ControlText(dialog, 7), u"Apply");
        EXPECT_EQ(standin::ControlText(dialog, 30), u"");
        EXPECT_TRUE(standin::HasControl(dialog, 33));
        EXPECT_FALSE(standin::HasControl(dialog, 99));
        // Classes named or given by atom come back as atoms, with the style.
        const struct {
            int id;
            uint16_t atom;
            uint32_t style;
        } classes[] = {{7, 0x80, 0x50010001}, {12, 0x80, 0x50010005}, {30, 0x84, 0x50000000},
                       {31, 0x82, 0x50000007}, {33, 0x80, 0x50020007}};
        // Atom 0x80 goes with the push button, the check box and the group box alike, 0x82 with
        // the static and 0x84 with the scroll bar. The kind of button is therefore told by the low
        // bits of the style: 1 for control 7, 5 for control 12, 7 for control 33.
        for (const auto& c : classes) {
            const std::optional<standin::ControlClass> found = standin::ClassOfControl(dialog, c.id);
            ASSERT_TRUE(found) << c.id;
            EXPECT_EQ(found->atom, c.atom) << c.id;
            EXPECT_EQ(found->style, c.style) << c.id;
        }
        EXPECT_FALSE(standin::ClassOfControl(dialog, 99));
        EXPECT_EQ(GetDlgItem(dialog, 99), nullptr);
        EXPECT_EQ(standin::ControlText(dialog, 99), u"");

        // Filled with -1 so that the zeros expected for left and top must have been written by the
        // call.
        RECT rect{-1, -1, -1, -1};
        ASSERT_TRUE(GetClientRect(GetDlgItem(dialog, 31), &rect));
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.right, 29);
        EXPECT_EQ(rect.bottom, 12);
        ASSERT_TRUE(GetClientRect(dialog, &rect));
        EXPECT_EQ(rect.right, 160);
        EXPECT_EQ(rect.bottom, 90);
        EXPECT_FALSE(GetClientRect(nullptr, &rect));

        // The last argument chooses how the same 32 bits are read: signed they give -5, unsigned
        // 2^32 - 5 = 4294967291.
        EXPECT_TRUE(SetDlgItemInt(dialog, 30, UINT(-5), TRUE));
        EXPECT_EQ(standin::ControlText(dialog, 30), u"-5");
        EXPECT_TRUE(SetDlgItemInt(dialog, 30, UINT(-5), FALSE));
        EXPECT_EQ(standin::ControlText(dialog, 30), u"4294967291");
        EXPECT_FALSE(SetDlgItemInt(dialog, 99, 1, FALSE));
    });
}

TEST_F(DialogManager, TemplateLanguageFollowsTheResourceLanguage) {
    // SetUp has loaded the module by now, so the language must be looked up when the dialog opens,
    // not when the library is loaded.
    const ScopedLanguage japanese("ja_JP.UTF-8");
    Run("MANAGERDLG", [](HWND dialog) {
        EXPECT_EQ(standin::ControlText(dialog, 7), u"適用");
        // The Japanese template has no control 1, while the default one has it as a push button.
        // This shows that the whole template is exchanged, not just its texts.
        EXPECT_FALSE(standin::HasControl(dialog, 1));
    });
}

TEST_F(DialogManager, EachKindOfButtonHoldsOnlyItsOwnCheckStates) {
    Run("MANAGERDLG", [](HWND dialog) {
        const struct {
            int id;
            UINT check;
            UINT held;
        } cases[] = {
            {10, 1, 1}, {10, 5, 1}, {10, 0, 0},  // automatic check box
            {11, 2, 1},                          // check box
            {12, 2, 2}, {12, 7, 2},              // three states
            {20, 1, 1}, {22, 3, 1},              // radio buttons
            {1, 1, 0},  {33, 1, 0},              // push button, group box
            {30, 1, 0},                          // not a button
        };
        // A two-state button turns any nonzero value into 1 (5 gives 1), and a three-state one
        // stops at 2 (7 gives 2). Controls that hold no check still accept the call and report 0;
        // the call fails just when the control is missing.
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.id << " " << c.check);
            EXPECT_TRUE(CheckDlgButton(dialog, c.id, c.check));
            EXPECT_EQ(IsDlgButtonChecked(dialog, c.id), c.held);
            // The third state, 2, does not count as checked.
            EXPECT_EQ(standin::IsChecked(dialog, c.id), c.held == BST_CHECKED);
        }
        EXPECT_FALSE(CheckDlgButton(dialog, 99, 1));
        EXPECT_EQ(IsDlgButtonChecked(dialog, 99), 0u);
    });
}

TEST_F(DialogManager, CheckRadioButtonChecksOneOfTheRangeAndClearsTheRest) {
    Run("MANAGERDLG", [](HWND dialog) {
        // Lists the checked buttons in ascending ID order, including 13 and 24, which lie outside
        // some of the ranges used below.
        auto checked = [&] {
            std::vector<int> ids;
            for (int id : {13, 20, 21, 22, 23, 24})
                if (standin::IsChecked(dialog, id)) ids.push_back(id);
            return ids;
        };
        CheckDlgButton(dialog, 13, BST_CHECKED);
        CheckDlgButton(dialog, 24, BST_CHECKED);
        // The range goes by ID and not by button group. With 20..23 the check on 24 survives; the
        // next call, with 20..24, clears both 24 and 21 and checks 22, although 23 starts a group
        // of its own.
        EXPECT_TRUE(CheckRadioButton(dialog, 20, 23, 21));
        EXPECT_EQ(checked(), (std::vector<int>{13, 21, 24}));
        EXPECT_TRUE(CheckRadioButton(dialog, 20, 24, 22));
        EXPECT_EQ(checked(), (std::vector<int>{13, 22}));
        // An ID outside the range clears them all.
        EXPECT_TRUE(CheckRadioButton(dialog, 20, 24, 25));
        EXPECT_EQ(checked(), (std::vector<int>{13}));
        EXPECT_FALSE(CheckRadioButton(nullptr, 20, 24, 20));
    });
}

TEST_F(DialogManager, ClickChecksAutomaticButtonsThenSendsTheCommand) {
    Run("MANAGERDLG", [](HWND dialog) {
        EXPECT_TRUE(standin::Click(dialog, 10));
        EXPECT_TRUE(standin::IsChecked(dialog, 10));
        EXPECT_TRUE(standin::Click(dialog, 10));
        EXPECT_FALSE(standin::IsChecked(dialog, 10));
        EXPECT_TRUE(standin::Click(dialog, 11));  // not automatic: the dialog decides
        EXPECT_FALSE(standin::IsChecked(dialog, 11));
        // Control 10 sends a command for each click, whether the click checks or clears it.
        // Control 11 sends one too although its state stays as it was.
        EXPECT_EQ(Received, (std::vector<Message>{Command(dialog, 10), Command(dialog, 10),
                                                  Command(dialog, 11)}));

        // Groups: 13 with the first control, 20..22 from 20, 23..24 from 23;
        // the plain radio button 22 keeps its check.
        for (int id : {13, 21, 22, 23}) CheckDlgButton(dialog, id, BST_CHECKED);
        // Clicking 20 clears 21, the other automatic radio button of its group. 13 and 23 keep
        // their checks because they belong to the groups before and after.
        EXPECT_TRUE(standin::Click(dialog, 20));
        EXPECT_TRUE(standin::IsChecked(dialog, 20));
        EXPECT_FALSE(standin::IsChecked(dialog, 21));
        EXPECT_TRUE(standin::IsChecked(dialog, 22));
        EXPECT_TRUE(standin::IsChecked(dialog, 13));
        EXPECT_TRUE(standin::IsChecked(dialog, 23));
        // The same from the last group: 24 clears 23 and leaves 20 alone.
        EXPECT_TRUE(standin::Click(dialog, 24));
        EXPECT_FALSE(standin::IsChecked(dialog, 23));
        EXPECT_TRUE(standin::IsChecked(dialog, 20));
        EXPECT_TRUE(standin::Click(dialog, 20));  // already checked: still a command
        EXPECT_TRUE(standin::IsChecked(dialog, 20));
        EXPECT_EQ(Received.back(), Command(dialog, 20));

        Received.clear();
        EXPECT_FALSE(standin::Click(dialog, 31));  // a static
        EXPECT_FALSE(standin::Click(dialog, 33));  // a group box
        EXPECT_FALSE(standin::Click(dialog, 30));  // a scroll bar
        EXPECT_FALSE(standin::Click(dialog, 99));
        EXPECT_TRUE(Received.empty());
    });
}

TEST_F(DialogManager, ScrollBarKeepsItsPositionWithinItsRange) {
    Run("MANAGERDLG", [](HWND dialog) {
        HWND bar = GetDlgItem(dialog, 30);
        EXPECT_EQ(standin::ScrollPosition(dialog, 30), 0);
        // Returns what SetScrollInfo returns, the position after the call. Fields that the mask
        // does not name are ignored, so the zeros passed for them in the steps below are fillers.
        auto set = [&](UINT mask, int minimum, int maximum, int position) {
            const SCROLLINFO info{sizeof(SCROLLINFO), mask, minimum, maximum, 0, position, 0};
            return SetScrollInfo(bar, SB_CTL, &info, TRUE);
        };
        const struct {
            UINT mask;
            int minimum, maximum, position;
            int result;
        } steps[] = {
            {SIF_RANGE | SIF_POS, 0, 8, 12, 8},
            {SIF_POS, 0, 0, -5, 0},
            {SIF_POS, 0, 0, 5, 5},
            {SIF_RANGE, 0, 3, 0, 3},  // a narrower range takes the position along
            {SIF_RANGE | SIF_POS, 10, 20, 15, 15},
            {SIF_POS, 0, 0, INT32_MIN, 10},
            {SIF_RANGE, 5, 2, 0, 0},  // backwards: the range becomes empty
        };
        // The steps build on one another, so their order matters. In 0..8 position 12 is held at
        // 8, -5 becomes 0 and 5 stays; narrowing to 0..3 pulls 5 down to 3. In 10..20 INT32_MIN is
        // held at 10, and the backwards range 5..2 leaves 0.
        for (const auto& s : steps) {
            SCOPED_TRACE(testing::Message() << s.mask << " " << s.minimum << ".." << s.maximum
                                            << " " << s.position);
            EXPECT_EQ(set(s.mask, s.minimum, s.maximum, s.position), s.result);
            EXPECT_EQ(standin::ScrollPosition(dialog, 30), s.result);
        }

        set(SIF_RANGE | SIF_POS, 0, 8, 4);
        // A structure size of 0 is refused. The refusal returns 0, which could also be a position,
        // so the check for 4 further down is what proves that the bar did not move.
        SCROLLINFO shortInfo{0, SIF_POS, 0, 0, 0, 6, 0};
        EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &shortInfo, TRUE), 0);
        const SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 6, 0};
        EXPECT_EQ(SetScrollInfo(bar, 0, &info, TRUE), 0);  // SB_HORZ: the bar has none
        // Control 31 is a static, so it has no scroll bar for SB_CTL to address.
        EXPECT_EQ(SetScrollInfo(GetDlgItem(dialog, 31), SB_CTL, &info, TRUE), 0);
        EXPECT_EQ(standin::ScrollPosition(dialog, 30), 4);
        // Without the track position the structure is 24 bytes, which is enough.
        shortInfo.cbSize = 24;
        EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &shortInfo, TRUE), 6);
    });
}

TEST_F(DialogManager, ScrollSendsTheCodeAndPositionButLeavesTheBarToTheDialog) {
    Run("MANAGERDLG", [](HWND dialog) {
        HWND bar = GetDlgItem(dialog, 30);
        // The message has just 16 bits for the position, so 0x12345 is cut to 0x2345. With
        // SB_THUMBTRACK, 5, in the low word, wParam becomes 0x23450005.
        EXPECT_TRUE(standin::Scroll(dialog, 30, SB_THUMBTRACK, 0x12345));
        EXPECT_TRUE(standin::Scroll(dialog, 30, SB_ENDSCROLL, 0));
        EXPECT_EQ(Received, (std::vector<Message>{{WM_HSCROLL, 0x23450005, LPARAM(bar)},
                                                  {WM_HSCROLL, 8, LPARAM(bar)}}));
        // Moving the bar is the dialog procedure's job, and the recording one does nothing, so the
        // position is still 0.
        EXPECT_EQ(standin::ScrollPosition(dialog, 30), 0);
        EXPECT_FALSE(standin::Scroll(dialog, 31, SB_LINELEFT, 0));
        EXPECT_FALSE(standin::Scroll(dialog, 99, SB_LINELEFT, 0));
        EXPECT_EQ(Received.size(), 2u);
    });
}

TEST_F(DialogManager, EnterAndEscapeSendTheirButtonsCommands) {
    Run("MANAGERDLG", [](HWND dialog) {
        // Enter presses control 7, the template's default button, and Escape sends IDCANCEL. The
        // procedure answers 0 and ends nothing, so the dialog still takes the second key.
        EXPECT_TRUE(standin::PressEnter(dialog));
        EXPECT_TRUE(standin::PressEscape(dialog));
        EXPECT_EQ(Received, (std::vector<Message>{Command(dialog, 7), Command(dialog, IDCANCEL)}));
    });
    // Without a default button in the template, Enter falls back to IDOK.
    Run("NODEFAULTDLG", [](HWND dialog) {
        EXPECT_TRUE(standin::PressEnter(dialog));
        EXPECT_EQ(Received, (std::vector<Message>{Command(dialog, IDOK)}));
    });
}

TEST_F(DialogManager, CloseBoxFallsBackToCloseAndCancel) {
    // The close box tries up to three messages in turn: SC_CLOSE, then WM_CLOSE, then an IDCANCEL
    // command. A nonzero answer stops the chain at that point.
    const Message sysClose{WM_SYSCOMMAND, SC_CLOSE, 0};
    const Message close{kClose, 0, 0};
    const struct {
        const char* what;
        std::function<INT_PTR(HWND, UINT, WPARAM)> answer;
        int commands;  // IDCANCEL commands expected after WM_CLOSE
        std::vector<Message> leading;
    } cases[] = {
        {"ignores all", nullptr, 1, {sysClose, close}},
        {"ends on SC_CLOSE",
         [](HWND d, UINT m, WPARAM w) -> INT_PTR {
             // Ends the dialog but answers 0, so WM_CLOSE still follows; the IDCANCEL command does
             // not, because the dialog has ended by then.
             if (m == WM_SYSCOMMAND && w == SC_CLOSE) EndDialog(d, 0);
             return 0;
         },
         0, {sysClose, close}},
        {"handles SC_CLOSE",
         [](HWND, UINT m, WPARAM) -> INT_PTR { return m == WM_SYSCOMMAND; }, 0, {sysClose}},
        {"handles WM_CLOSE",
         [](HWND, UINT m, WPARAM) -> INT_PTR { return m == kClose; }, 0, {sysClose, close}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before Run, so it also answers the messages of the opening. Each answer here gives 0
        // to those.
        Answer = c.answer;
        Run("MANAGERDLG", [&](HWND dialog) {
            EXPECT_TRUE(standin::CloseBox(dialog));
            std::vector<Message> expected = c.leading;
            // Appended here and not stored in the table, because the command contains a control
            // handle that exists only while this dialog is open.
            if (c.commands) expected.push_back(Command(dialog, IDCANCEL));
            EXPECT_EQ(Received, expected);
        });
    }
}

TEST_F(DialogManager, AnEndedDialogTakesNoMoreInput) {
    Run("MANAGERDLG", [](HWND dialog) {
        // The driver is still running, so the controls exist; input is refused because the dialog
        // has ended, not because it is gone.
        EndDialog(dialog, 1);
        EXPECT_FALSE(standin::Click(dialog, 10));
        EXPECT_FALSE(standin::Scroll(dialog, 30, SB_LINERIGHT, 0));
        EXPECT_FALSE(standin::PressEnter(dialog));
        EXPECT_FALSE(standin::PressEscape(dialog));
        EXPECT_FALSE(standin::CloseBox(dialog));
        EXPECT_TRUE(Received.empty());
        // Control 10 is an automatic check box, so a click that got through would have checked it
        // before sending anything.
        EXPECT_FALSE(standin::IsChecked(dialog, 10));
    });
    // A null handle counts as an ended dialog.
    EXPECT_TRUE(standin::DialogEnded(nullptr));
}

TEST_F(DialogManager, SendMessageReachesTheDialogProcedure) {
    // The procedure's own value must come back through SendMessageA unchanged, hence a 9 and not
    // just a nonzero result.
    Answer = [](HWND, UINT, WPARAM) -> INT_PTR { return 9; };
    Run("MANAGERDLG", [](HWND dialog) {
        EXPECT_EQ(SendMessageA(dialog, WM_USER, 1, 2), 9);
        EXPECT_EQ(Received, (std::vector<Message>{{WM_USER, 1, 2}}));
    });
}

TEST_F(DialogManager, FillsAreRecordedAndDeviceContextsAndBrushesCounted) {
    // The counters and the fill list are not tied to one test, so the checks below compare with
    // the values at the start instead of with zero.
    const int dcs = standin::LiveDeviceContexts();
    const int brushes = standin::LiveBrushes();
    const size_t fills = standin::Fills().size();
    HWND frame = nullptr;
    HWND dialogSeen = nullptr;
    Run("MANAGERDLG", [&](HWND dialog) {
        dialogSeen = dialog;
        frame = GetDlgItem(dialog, 31);
        // Before anything is painted the control has no swatch colour, which differs from having
        // black.
        EXPECT_EQ(standin::SwatchColor(dialog, 31), std::nullopt);
        HDC dc = GetDC(frame);
        ASSERT_NE(dc, nullptr);
        HBRUSH inside = CreateSolidBrush(0x00123456);
        HBRUSH whole = CreateSolidBrush(0x00654321);
        EXPECT_EQ(standin::LiveDeviceContexts(), dcs + 1);
        EXPECT_EQ(standin::LiveBrushes(), brushes + 2);

        // One pixel inside the 29 x 12 client area on each side. SwatchColor must report this fill
        // even though the fill of the whole area comes later.
        const RECT inset{1, 1, 28, 11};
        const RECT client{0, 0, 29, 12};
        EXPECT_TRUE(FillRect(dc, &inset, inside));
        EXPECT_TRUE(FillRect(dc, &client, whole));  // over the frame: not the swatch
        EXPECT_EQ(standin::SwatchColor(dialog, 31), 0x00123456u);
        ASSERT_EQ(standin::Fills().size(), fills + 2);
        const standin::Fill& last = standin::Fills().back();
        EXPECT_EQ(last.window, frame);
        EXPECT_EQ(last.color, 0x00654321u);
        EXPECT_EQ(last.rect.right, 29);

        // A device context must be released through the window that gave it. The mismatched call
        // returns 0 and the context stays counted as live.
        EXPECT_EQ(ReleaseDC(dialog, dc), 0);  // not the window it came from
        EXPECT_EQ(standin::LiveDeviceContexts(), dcs + 1);
        EXPECT_EQ(ReleaseDC(frame, dc), 1);
        EXPECT_EQ(ReleaseDC(frame, dc), 0);
        EXPECT_EQ(standin::LiveDeviceContexts(), dcs);
        EXPECT_TRUE(DeleteObject(whole));
        // Deleting a brush a second time fails and must not lower the count again.
        EXPECT_FALSE(DeleteObject(whole));

        HDC again = GetDC(frame);
        EXPECT_FALSE(FillRect(again, &inset, whole));  // a deleted brush
        EXPECT_TRUE(FillRect(again, &inset, inside));
        ReleaseDC(frame, again);
        EXPECT_FALSE(FillRect(again, &inset, inside));  // a released DC
        // One more than before: the calls with the deleted brush and with the released context
        // were refused and left no record.
        EXPECT_EQ(standin::Fills().size(), fills + 3);
        HDC dialogDc = GetDC(dialog);
        EXPECT_TRUE(FillRect(dialogDc, &client, inside));
        EXPECT_EQ(ReleaseDC(dialog, dialogDc), 1);
        EXPECT_EQ(standin::Fills().size(), fills + 4);
        DeleteObject(inside);
        EXPECT_EQ(standin::LiveBrushes(), brushes);
        // Windows would return the screen's device context for a null window; here the call yields
        // null.
        EXPECT_EQ(GetDC(nullptr), nullptr);
    });
    // The dialog's windows took their fills with them.
    EXPECT_EQ(standin::Fills().size(), fills);
    // The old dialog handle finds no colour once its fills are gone.
    EXPECT_EQ(standin::SwatchColor(dialogSeen, 31), std::nullopt);
}

// Prepares a picker request. CC_RGBINIT makes rgbResult the colour the picker starts with, and the
// same field receives the choice. `custom` must point to 16 colours that outlive the returned
// structure, which keeps just the pointer.
CHOOSECOLORA Picker(COLORREF initial, COLORREF* custom) {
    CHOOSECOLORA choose{};
    choose.lStructSize = sizeof choose;
    choose.rgbResult = initial;
    choose.lpCustColors = custom;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN;
    return choose;
}

// Without the fixture there is no TearDown, so the test removes its driver itself. It must do so
// before returning, since the driver refers to local variables.
TEST(ColorPicker, OkGivesTheDriversColourAndCancelLeavesTheGivenOne) {
    COLORREF custom[16] = {};
    CHOOSECOLORA choose = Picker(0x00010203, custom);
    EXPECT_FALSE(ChooseColorA(&choose));  // no driver: the user cancels
    EXPECT_EQ(choose.rgbResult, 0x00010203u);

    std::optional<COLORREF> answer = 0x0096FFB4;
    COLORREF offered = 0;
    // `answer` is captured by reference, so assigning to it below changes what the simulated user
    // does: a colour means OK, nullopt means Cancel.
    standin::SetColorPickerDriver([&](const CHOOSECOLORA& c) {
        offered = c.rgbResult;
        return answer;
    });
    EXPECT_TRUE(ChooseColorA(&choose));
    EXPECT_EQ(offered, 0x00010203u);
    EXPECT_EQ(choose.rgbResult, 0x0096FFB4u);
    answer = std::nullopt;
    EXPECT_FALSE(ChooseColorA(&choose));
    // Still the colour from the confirmed call: cancelling restores nothing and writes nothing.
    EXPECT_EQ(choose.rgbResult, 0x0096FFB4u);

    // A structure of the wrong size is refused before the picker shows.
    offered = 0;
    answer = 0x00111111;
    choose.lStructSize = sizeof choose - 1;
    EXPECT_FALSE(ChooseColorA(&choose));
    // `offered` was reset to 0, so its staying 0 proves that the driver was not called.
    EXPECT_EQ(offered, 0u);
    EXPECT_EQ(choose.rgbResult, 0x0096FFB4u);
    standin::SetColorPickerDriver(nullptr);
}

TEST(ColorPicker, CustomColourSlotsFollowEachOtherAndWrapAfterFifteen) {
    COLORREF custom[16] = {};
    const CHOOSECOLORA choose = Picker(0, custom);
    // Outside an open picker the next slot depends on what was added before, so the test takes the
    // first slot as it comes and checks the others relative to it.
    const int first = standin::PickerAddCustomColor(choose, 100);
    // Sixteen further colours go once round the array. If the first slot was 0, i = 15 fills slot
    // 15 and i = 16 returns to slot 0, replacing 100 with 116.
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        const int slot = standin::PickerAddCustomColor(choose, COLORREF(100 + i));
        EXPECT_EQ(slot, (first + i) % 16);
        EXPECT_EQ(custom[slot], COLORREF(100 + i));
    }
    // The next picker starts again at slot 0.
    COLORREF other[16] = {};
    CHOOSECOLORA next = Picker(0, other);
    int nextSlot = -1;
    // Adds its colour while the picker is open, after the slot count has been reset. The starting
    // value -1 of nextSlot would show if the driver had not run.
    standin::SetColorPickerDriver([&](const CHOOSECOLORA& open) -> std::optional<COLORREF> {
        nextSlot = standin::PickerAddCustomColor(open, 7);
        return std::nullopt;
    });
    ChooseColorA(&next);
    standin::SetColorPickerDriver(nullptr);
    EXPECT_EQ(nextSlot, 0);
}

}  // namespace
