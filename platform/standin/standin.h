// The stand-in's test-facing side: what a native host or test sets up around
// the plug-ins. Plug-ins never include this.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace standin {

// A window that the host owns; SendMessageA to it calls the procedure.
using WindowProcedure = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;
HWND RegisterWindow(WindowProcedure procedure);
void UnregisterWindow(HWND window);

// From now on every GlobalAlloc fails (returns null) while `fail` is true;
// false also ends the failures below.
void SetGlobalAllocFailure(bool fail);
// GlobalAlloc succeeds `successes` more times, then fails.
void FailGlobalAllocAfter(int successes);
// From now on GlobalAlloc fails for blocks of more than `bytes`, as when the
// address space runs out; at first kLargestGlobalBlock, the most that a
// 32-bit process could have in one block.
constexpr SIZE_T kLargestGlobalBlock = 0x7FFFFFFF;
void SetLargestGlobalAlloc(SIZE_T bytes);
// GlobalAlloc calls that failed since the last SetGlobalAllocFailure.
int FailedGlobalAllocs();
// From now on every GlobalLock yields no address while `fail` is true.
void SetGlobalLockFailure(bool fail);
// Global memory blocks allocated and not yet freed.
int LiveGlobalBlocks();
struct GlobalBlock {
    UINT flags;
    SIZE_T bytes;
    int locks;  // a moveable block's lock count
};
// The live blocks, oldest first.
std::vector<GlobalBlock> LiveGlobalBlockList();

// GetAsyncKeyState(VK_ESCAPE) reports the key down from its Nth call on
// (1 = the first call after this one); 0 means never. Restarts the count.
void SetEscapeDownFromCall(int call);
// Calls of GetAsyncKeyState(VK_ESCAPE) since SetEscapeDownFromCall.
int EscapePolls();

// File calls that can be made to fail, as a full or failing disk would.
enum class FileCall {
    Create,  // CreateFileA with CREATE_NEW: nothing is created
    Write,   // WriteFile: only the first `bytesWritten` bytes are written
    Flush,   // FlushFileBuffers
    Close,   // CloseHandle: the handle is closed all the same
    Move,    // MoveFileExA: nothing is moved
};
// The next call of that kind fails with `error` (GetLastError).
void FailNextFileCall(FileCall call, DWORD error, DWORD bytesWritten = 0);
// The next `times` calls of that kind fail so.
void FailFileCalls(FileCall call, DWORD error, int times, DWORD bytesWritten = 0);
// Drops the failures not yet taken.
void ClearFileFaults();

// The resource language that the loader picks: 1041 when LC_ALL, LC_MESSAGES
// or LANG (the first that is set) begins with "ja", else 1033.
uint16_t ResourceLanguage();

// The resource bytes (.res image) that a loaded module carries; none for a
// handle that names no loaded module.
const std::vector<uint8_t>& ModuleResources(HMODULE module);

// --- Dialogs, drawing and the colour picker, for a driver in place of the user.
//
// DialogBoxParamA builds the dialog and one control per template item (sizes
// in dialog units taken as pixels), sends WM_INITDIALOG and one WM_PAINT, then
// hands the dialog to the dialog driver. A dialog that the driver leaves open
// is ended with 0; its windows and their fills are gone once it returns.

// While `fail` is true every DialogBoxParamA fails (-1) before the procedure runs.
void SetDialogCreationFailure(bool fail);

using DialogDriver = std::function<void(HWND dialog)>;
// Called once for every dialog that opens, until replaced; none ends each at once.
void SetDialogDriver(DialogDriver driver);
// What the last DialogBoxParamA returned (0 before the first).
INT_PTR LastDialogResult();

// The user's actions on an open dialog. False when the dialog has ended or has
// no such control of that kind; nothing is sent then.
// A button: an automatic check box toggles, an automatic radio button takes the
// check from the others of its group; then the dialog gets BN_CLICKED.
bool Click(HWND dialog, int id);
// The scroll bar `id` reports `code` and `position` (WM_HSCROLL); the bar
// itself moves only as the dialog sets it.
bool Scroll(HWND dialog, int id, int code, int position);
// The default push button's command, or IDOK when there is none.
bool PressEnter(HWND dialog);
// The IDCANCEL command.
bool PressEscape(HWND dialog);
// SC_CLOSE; when the dialog leaves it to the default handling, WM_CLOSE and
// then, if still open, the IDCANCEL command.
bool CloseBox(HWND dialog);

// What the user sees of a dialog that is still there.
bool HasControl(HWND dialog, int id);
// A control's predefined window class, by its atom (0x80 button, 0x82
// static, 0x84 scroll bar, ...), and its window style; nothing for no such control.
struct ControlClass {
    uint16_t atom;
    uint32_t style;
};
std::optional<ControlClass> ClassOfControl(HWND dialog, int id);
std::u16string ControlText(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
int ScrollPosition(HWND dialog, int id);
// The range the dialog gave scroll bar `id` (0..0 until it gives one).
void ScrollRange(HWND dialog, int id, int* minimum, int* maximum);
// True once EndDialog was called, and for a handle that names no dialog.
bool DialogEnded(HWND dialog);

struct Fill {
    HWND window;
    RECT rect;
    COLORREF color;
};
// Every FillRect on a window that still exists, oldest first.
const std::vector<Fill>& Fills();
// The colour last filled inside the one-pixel frame of control `id`, that is
// over its client rectangle shrunk by one pixel on every side.
std::optional<COLORREF> SwatchColor(HWND dialog, int id);
// Device contexts not yet released, brushes not yet deleted.
int LiveDeviceContexts();
int LiveBrushes();

// Answers one ChooseColorA: the colour the user leaves with OK, or nothing
// for Cancel. The picker's custom colours are the caller's array.
using ColorPickerDriver = std::function<std::optional<COLORREF>(const CHOOSECOLORA& choose)>;
// Until replaced; none cancels every picker.
void SetColorPickerDriver(ColorPickerDriver driver);
// The picker's "add to custom colours": `color` goes into the next custom
// slot, which starts at 0 in every picker and wraps after 15. Returns the slot.
int PickerAddCustomColor(const CHOOSECOLORA& choose, COLORREF color);

}  // namespace standin
