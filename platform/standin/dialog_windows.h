// What the recorded drawing needs to know of the dialog manager's windows.
#pragma once

#include <optional>

#include "platform/win32.h"

namespace standin {

// The client rectangle of a dialog or control window; nothing for any other handle.
std::optional<RECT> ClientRectOf(HWND window);

// Drops the fills of a window that goes away, so that a later window with
// the same handle starts blank.
void ForgetFills(HWND window);

}  // namespace standin
