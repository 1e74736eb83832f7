/*
 * Registers lambdas as window procedures and checks that SendMessageA runs the right one before
 * returning, then checks the simulated Escape key. The Escape setting and its poll count are
 * shared by the process: SetEscapeDownFromCall picks the first poll that reports the key down and
 * restarts the count, so it must come before the polls it governs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/standin/standin.h"

namespace {

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Message&) const = default;
};

TEST(Windows, SendMessageRunsTheWindowsOwnProcedureAtOnce) {
    std::vector<Message> first, second;
    HWND a = standin::RegisterWindow([&](UINT m, WPARAM w, LPARAM l) -> LRESULT {
        first.push_back({m, w, l});
        return 7;
    });
    HWND b = standin::RegisterWindow([&](UINT m, WPARAM w, LPARAM l) -> LRESULT {
        second.push_back({m, w, l});
        return -1;
    });
    EXPECT_EQ(SendMessageA(a, WM_USER, 3, 71), 7);
    EXPECT_EQ(first, (std::vector<Message>{{WM_USER, 3, 71}}));  // before SendMessageA returned
    EXPECT_EQ(SendMessageA(b, WM_USER, 0, 0), -1);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second, (std::vector<Message>{{WM_USER, 0, 0}}));

    standin::UnregisterWindow(a);
    EXPECT_EQ(SendMessageA(a, WM_USER, 1, 1), 0);
    EXPECT_EQ(SendMessageA(nullptr, WM_USER, 1, 1), 0);
    EXPECT_EQ(first.size(), 1u);
    // The procedures hold references to local vectors, so both windows must be gone before the
    // test returns.
    standin::UnregisterWindow(b);
}

TEST(Windows, AProcedureMayUnregisterItsOwnWindow) {
    // Declared before the lambda, which captures it by reference, because the handle exists only
    // once RegisterWindow has returned.
    HWND window = nullptr;
    int calls = 0;
    window = standin::RegisterWindow([&](UINT, WPARAM, LPARAM) -> LRESULT {
        ++calls;
        // The registration ends while its procedure is still running. The lambda reads its
        // captures again on the next line, so the callable has to stay alive until the call
        // returns.
        standin::UnregisterWindow(window);
        return calls;
    });
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 1);
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0);
    EXPECT_EQ(calls, 1);
}

// The key states of `polls` Escape polls: true where the key is down.
std::vector<bool> EscapeStates(int downFrom, int polls) {
    standin::SetEscapeDownFromCall(downFrom);
    std::vector<bool> states;
    for (int i = 0; i < polls; ++i) {
        const SHORT state = GetAsyncKeyState(VK_ESCAPE);
        // As a SHORT, 0x8001 has its sign bit set, so "down" can be tested as a negative value.
        EXPECT_TRUE(state == 0 || state == SHORT(0x8001)) << state;
        states.push_back(state < 0);
    }
    return states;
}

TEST(Windows, EscapeIsDownFromTheChosenPollOn) {
    EXPECT_EQ(EscapeStates(3, 5), (std::vector<bool>{false, false, true, true, true}));
    EXPECT_EQ(EscapeStates(1, 2), (std::vector<bool>{true, true}));
    // Polls count from 1, so 0 means the key is never down.
    EXPECT_EQ(EscapeStates(0, 4), (std::vector<bool>(4, false)));
    // Other keys are never down and are not counted as Escape polls.
    standin::SetEscapeDownFromCall(1);
    EXPECT_EQ(GetAsyncKeyState('A'), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE + 1), 0);
    EXPECT_EQ(standin::EscapePolls(), 0);
    EXPECT_LT(GetAsyncKeyState(VK_ESCAPE), 0);
    EXPECT_EQ(standin::EscapePolls(), 1);
    // Choosing again restarts the count.
    EXPECT_EQ(EscapeStates(2, 2), (std::vector<bool>{false, true}));
    EXPECT_EQ(standin::EscapePolls(), 2);
    // Leaves Escape up for whatever test runs next in this process.
    standin::SetEscapeDownFromCall(0);
}

}  // namespace
