// Scripts on the real dialog. The dialog runs in the system's modal loop
// inside FilterOption; the first tick of a thread timer that finds it shown
// plays the script. WM_TIMER comes only when the queue is empty; after each
// action the player handles the dialog's messages as its loop does until
// none is left and nothing waits to be painted, so whatever an action caused
// has been handled before the next one, and the actions follow each other
// as fast as the dialog handles them. The colour pickers that clicks open
// run loops of their own, and the timer's ticks answer them. Swatch fills
// are seen by patching the plug-in's FillRect.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/backends/backend.h"
#include "host/backends/backend_win32.h"
#include "host/host_error.h"

namespace backend {

const bool kDialogsForPeople = true;

namespace {

// The system colour picker's own controls.
constexpr int kPickerRed = 706;
constexpr int kPickerGreen = 707;
constexpr int kPickerBlue = 708;
constexpr int kPickerAddCustom = 712;

constexpr UINT kTickMilliseconds = 15;

struct SwatchFill {
    HWND window;
    RECT rect;
    COLORREF color;
};

std::vector<SwatchFill> Fills;

int WINAPI RecordingFillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    LOGBRUSH description = {};
    if (rect && GetObjectA(brush, sizeof description, &description) == sizeof description)
        Fills.push_back({WindowFromDC(dc), *rect, description.lbColor});
    return FillRect(dc, rect, brush);
}

void PostClick(HWND control) { PostMessageA(control, BM_CLICK, 0, 0); }

// A key pressed and released where the dialog manager sees it: at the control
// with the focus, or the dialog's first tab stop.
void PressKey(HWND dialog, WPARAM key) {
    HWND target = GetFocus();
    if (!target || (target != dialog && !IsChild(dialog, target)))
        target = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (!target) target = dialog;
    const LPARAM scanCode = LPARAM(MapVirtualKeyA(UINT(key), MAPVK_VK_TO_VSC)) << 16;
    PostMessageA(target, WM_KEYDOWN, key, scanCode | 1);
    PostMessageA(target, WM_KEYUP, key, scanCode | 1 | (LPARAM(3) << 30));
}

struct WindowsDialog final : DialogControls {
    HWND dialog;

    explicit WindowsDialog(HWND window) : dialog(window) {}

    ControlKind KindOf(int id) override {
        HWND control = GetDlgItem(dialog, id);
        if (!control) return ControlKind::Missing;
        char className[16] = {};
        GetClassNameA(control, className, sizeof className);
        if (_stricmp(className, "Button") == 0) return ButtonKind(uint32_t(GetWindowLongA(control, GWL_STYLE)));
        return _stricmp(className, "ScrollBar") == 0 ? ControlKind::ScrollBar : ControlKind::Other;
    }
    void Click(int id) override { PostClick(GetDlgItem(dialog, id)); }
    void Scroll(int id, int code, int position) override {
        SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(code, position), LPARAM(GetDlgItem(dialog, id)));
    }
    void PressEnter() override { PressKey(dialog, VK_RETURN); }
    void PressEscape() override { PressKey(dialog, VK_ESCAPE); }
    void CloseBox() override { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

    std::string Text(int id) override {
        HWND control = GetDlgItem(dialog, id);
        std::wstring wide(size_t(GetWindowTextLengthW(control)) + 1, L'\0');
        wide.resize(size_t(GetWindowTextW(control, wide.data(), int(wide.size()))));
        return WideToUtf8(wide);
    }

    bool IsChecked(int id) override { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

    int ScrollPosition(int id) override {
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        GetScrollInfo(GetDlgItem(dialog, id), SB_CTL, &info);
        return info.nPos;
    }

    void ScrollRange(int id, int* minimum, int* maximum) override {
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE;
        GetScrollInfo(GetDlgItem(dialog, id), SB_CTL, &info);
        *minimum = info.nMin;
        *maximum = info.nMax;
    }

    std::optional<COLORREF> SwatchColor(int id) override {
        HWND control = GetDlgItem(dialog, id);
        RECT inside;
        GetClientRect(control, &inside);
        InflateRect(&inside, -1, -1);
        for (auto fill = Fills.rbegin(); fill != Fills.rend(); ++fill)
            if (fill->window == control && EqualRect(&fill->rect, &inside)) return fill->color;
        return std::nullopt;
    }

    // The window's own pixels, read back through its window DC, so that the
    // picture is the dialog alone whatever lies around it.
    std::optional<Image> Picture() override {
        // Without a window manager no window has the focus; draw the
        // caption as a person sees the dialog they are working.
        SendMessageA(dialog, WM_NCACTIVATE, TRUE, 0);
        RECT frame;
        GetWindowRect(dialog, &frame);
        Image picture;
        picture.width = frame.right - frame.left;
        picture.height = frame.bottom - frame.top;
        BITMAPINFO format = {};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = picture.width;
        format.bmiHeader.biHeight = -picture.height;  // top row first
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 24;
        format.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap) return std::nullopt;
        HDC window = GetWindowDC(dialog);
        HDC memory = CreateCompatibleDC(window);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, picture.width, picture.height, window, 0, 0, SRCCOPY);
        GdiFlush();
        // DIB rows are padded to four bytes; the picture's are not.
        const size_t rowBytes = size_t(picture.width) * 3;
        const size_t stride = (rowBytes + 3) & ~size_t(3);
        picture.pixels.resize(rowBytes * size_t(picture.height));
        for (int32_t row = 0; row < picture.height; ++row)
            std::memcpy(&picture.pixels[rowBytes * size_t(row)],
                        static_cast<const uint8_t*>(bits) + stride * size_t(row), rowBytes);
        SelectObject(memory, previous);
        DeleteDC(memory);
        ReleaseDC(dialog, window);
        DeleteObject(bitmap);
        return picture;
    }
};

struct OpenDialogSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<OpenDialogSearch*>(context);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::strcmp(className, "#32770") != 0 || GetWindow(window, GW_OWNER) != search.owner)
        return TRUE;
    search.found = window;
    return FALSE;
}

// A dialog of this thread whose owner is `owner`: the option dialog for null,
// the colour picker for the option dialog. The picker counts from its
// creation on: its modal loop may run a tick before it first shows itself.
HWND FindDialog(HWND owner) {
    OpenDialogSearch search{owner, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The plug-in's dialog is watched through its procedure: the message being
// handled when the procedure calls EndDialog names what ended the dialog,
// whoever pressed it.
struct DialogMessage {
    UINT message;
    WPARAM wParam;
};

INT_PTR DialogResult = 0;
DLGPROC PluginProcedure = nullptr;
DialogMessage Handling = {};
DialogMessage EndedIn = {};
// The plug-in has called EndDialog: its loop ends once the message being
// handled returns.
bool Ended = false;

INT_PTR CALLBACK WatchedProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const DialogMessage outer = Handling;
    Handling = {message, wParam};
    const INT_PTR result = PluginProcedure(dialog, message, wParam, lParam);
    Handling = outer;
    return result;
}

BOOL WINAPI RecordingEndDialog(HWND dialog, INT_PTR result) {
    EndedIn = Handling;
    Ended = true;
    return EndDialog(dialog, result);
}

INT_PTR WINAPI RecordingDialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent,
                                        DLGPROC procedure, LPARAM initParam) {
    PluginProcedure = procedure;
    DialogResult = DialogBoxParamA(instance, templateName, parent, WatchedProcedure, initParam);
    return DialogResult;
}

bool UnderWine() {
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// A dialog needs a display. Under Wine without one, or in a Wine session
// that began on another display and has not ended yet (it keeps that
// display's desktop until then), no window can be made at all.
void RequireDisplay() {
    HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    if (probe) {
        DestroyWindow(probe);
        return;
    }
    if (!UnderWine())
        throw HostError("no display: no window can be made (system error " +
                        std::to_string(GetLastError()) + ")");
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) throw HostError("no display: set DISPLAY or run under xvfb-run");
    throw HostError(std::string("no display: Wine makes no window on ") + display +
                    ": its session began without that display and is still ending; "
                    "wait for it (wineserver -w) and try again");
}

ScriptPlayer* Player = nullptr;
// The picker last answered; it is gone once its ChooseColorA has returned.
HWND AnsweredPicker = nullptr;

// The picker's colour comes from its red, green and blue fields, which it
// reads back as they change.
void AnswerPicker(HWND picker) {
    const PickerAnswer answer = Player->TakePickerAnswer();
    if (!answer.ok) {
        SendMessageA(GetDlgItem(picker, IDCANCEL), BM_CLICK, 0, 0);
        return;
    }
    SetDlgItemInt(picker, kPickerRed, GetRValue(answer.color), FALSE);
    SetDlgItemInt(picker, kPickerGreen, GetGValue(answer.color), FALSE);
    SetDlgItemInt(picker, kPickerBlue, GetBValue(answer.color), FALSE);
    if (answer.addCustom) SendMessageA(GetDlgItem(picker, kPickerAddCustom), BM_CLICK, 0, 0);
    SendMessageA(GetDlgItem(picker, IDOK), BM_CLICK, 0, 0);
}

// Handles the thread's messages as the dialog's modal loop does until none
// is left (PeekMessage hands out WM_PAINT too, so the dialog is drawn);
// false once the dialog has ended.
bool HandleQueuedMessages(HWND dialog) {
    MSG message;
    while (!Ended && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(int(message.wParam));
            return false;
        }
        if (!IsDialogMessageW(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return !Ended && IsWindow(dialog);
}

// Set while the script plays, whose message handling brings ticks too.
bool Playing = false;

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = FindDialog(nullptr);
    if (!dialog) return;
    if (HWND picker = FindDialog(dialog)) {
        if (picker != AnsweredPicker) AnswerPicker(picker);
        AnsweredPicker = picker;
        return;
    }
    AnsweredPicker = nullptr;
    // The modal loop shows the dialog once its queue is first empty.
    if (Playing || !IsWindowVisible(dialog)) return;
    Playing = true;
    WindowsDialog controls(dialog);
    do Player->Step(controls);
    while (!Player->Failure() && HandleQueuedMessages(dialog));
    Playing = false;
}

}  // namespace

int32_t ShowOptions(const PluginModule& plugin, FilterOptionProc filterOption,
                    const std::string& pluginFolder, ScriptPlayer* player) {
    RequireDisplay();
    DialogResult = 0;
    EndedIn = {};
    Ended = false;
    PatchImport(plugin.module.get(), "USER32.dll", "DialogBoxParamA",
                reinterpret_cast<void*>(RecordingDialogBoxParamA));
    PatchImport(plugin.module.get(), "USER32.dll", "EndDialog",
                reinterpret_cast<void*>(RecordingEndDialog));
    if (!player) return filterOption(nullptr, pluginFolder.c_str());
    Player = player;
    Fills.clear();
    PatchImport(plugin.module.get(), "USER32.dll", "FillRect",
                reinterpret_cast<void*>(RecordingFillRect));
    const UINT_PTR timer = SetTimer(nullptr, 0, kTickMilliseconds, Tick);
    const int32_t result = filterOption(nullptr, pluginFolder.c_str());
    KillTimer(nullptr, timer);
    Player = nullptr;
    return result;
}

DialogEnding LastDialogEnding() {
    if (DialogResult == -1) return DialogEnding::NotShown;
    if (EndedIn.message == WM_SYSCOMMAND && (EndedIn.wParam & 0xFFF0) == SC_CLOSE)
        return DialogEnding::CloseBox;
    if (EndedIn.message == WM_COMMAND && LOWORD(EndedIn.wParam) == IDCANCEL)
        return DialogEnding::Cancel;
    if (EndedIn.message == WM_COMMAND && LOWORD(EndedIn.wParam) == IDOK) return DialogEnding::Ok;
    // Ended elsewhere: what it ended with says OK or not.
    return DialogResult == 1 ? DialogEnding::Ok : DialogEnding::Cancel;
}

}  // namespace backend
