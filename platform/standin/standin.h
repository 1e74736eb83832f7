// The stand-in's test-facing side: what a native host or test sets up around
// the plug-ins. Plug-ins never include this.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace standin {

// A window that the host owns; SendMessageA to it calls the procedure.
using WindowProcedure = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;
HWND RegisterWindow(WindowProcedure procedure);
void UnregisterWindow(HWND window);

// From now on every GlobalAlloc fails (returns null) while `fail` is true.
void SetGlobalAllocFailure(bool fail);
// Global memory blocks allocated and not yet freed.
int LiveGlobalBlocks();

// GetAsyncKeyState(VK_ESCAPE) reports the key down from its Nth call on
// (1 = the first call after this one); 0 means never. Restarts the count.
void SetEscapeDownFromCall(int call);
// Calls of GetAsyncKeyState(VK_ESCAPE) since SetEscapeDownFromCall.
int EscapePolls();

// The next _lwrite writes only its first `bytesWritten` bytes and then
// reports failure (HFILE_ERROR), as a full disk would.
void FailNextWrite(int bytesWritten);

// The resource language that the loader picks: 1041 when LC_ALL, LC_MESSAGES
// or LANG (the first that is set) begins with "ja", else 1033.
uint16_t ResourceLanguage();

// The resource bytes (.res image) that a loaded module carries; none for a
// handle that names no loaded module.
const std::vector<uint8_t>& ModuleResources(HMODULE module);

}  // namespace standin
