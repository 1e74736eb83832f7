// Windows that the host registers; a message sent to one runs its procedure
// at once, on the sender's thread.
#include <set>

#include "platform/standin/standin.h"

struct StandinWindow {
    standin::WindowProcedure procedure;
};

static std::set<HWND>& Windows() {
    static std::set<HWND> windows;
    return windows;
}

namespace standin {

HWND RegisterWindow(WindowProcedure procedure) {
    HWND window = new StandinWindow{std::move(procedure)};
    Windows().insert(window);
    return window;
}

void UnregisterWindow(HWND window) {
    if (Windows().erase(window)) delete window;
}

}  // namespace standin

extern "C" LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Windows().count(window)) return 0;
    // A copy, so that a procedure may unregister its own window.
    const standin::WindowProcedure procedure = window->procedure;
    return procedure(message, wParam, lParam);
}
