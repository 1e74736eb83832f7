// The Windows back-end: plug-ins are DLLs loaded by the system, run with a
// message-only window; failures are injected by patching a DLL's imports.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/backends/backend.h"
#include "host/backends/backend_win32.h"
#include "host/host_error.h"
#include "host/images/whole_file.h"

namespace fs = std::filesystem;

namespace backend {

const char* const kPluginSuffix = ".dll";

// Called on a thread of its own while the run goes on: the temporaries are
// deleted (the host creates its files deletable while open) and the process
// ends with the status of Ctrl-C at once, running nothing of the C library's
// that the run's thread may hold locked.
static BOOL WINAPI EndByConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    DeleteTemporaries();
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

void PrepareProcess() {
    // "\n" stays one byte, so that output and messages match the native
    // host's; images pass through standard input and output unchanged.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    SetConsoleCtrlHandler(EndByConsoleEvent, TRUE);
}

fs::path ExecutableDirectory() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return fs::path(std::string(path, length)).parent_path();
}

std::string DefaultSettingsDirectory() {
    const char* appData = std::getenv("APPDATA");
    if (!appData || !*appData) throw HostError("no settings folder: APPDATA is not set");
    return (fs::path(appData) / "ORMEL").string() + "\\";
}

std::string WideToUtf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), length, nullptr,
                        nullptr);
    return utf8;
}

std::optional<std::string> EnglishTitle(HMODULE module) {
    // Strings live sixteen to a block, each its length and its UTF-16 units;
    // string 1 is the second of block 1.
    HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(1),
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (!found) return std::nullopt;
    const auto* units = static_cast<const WCHAR*>(LockResource(LoadResource(module, found)));
    const DWORD size = SizeofResource(module, found) / sizeof(WCHAR);
    if (!units || size < 2 || DWORD(units[0]) + 2 > size) return std::nullopt;
    const WCHAR* second = units + 1 + units[0];
    if (*second == 0 || DWORD(second - units) + 1 + *second > size) return std::nullopt;
    return WideToUtf8(std::wstring(second + 1, *second));
}

std::string AnsiToUtf8(const std::string& ansi) {
    if (ansi.empty()) return ansi;
    const int wideLength = MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), nullptr, 0);
    std::wstring wide(size_t(wideLength), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), wide.data(), wideLength);
    return WideToUtf8(wide);
}

std::optional<FileIdentity> IdentityOf(const fs::path& path) {
    // No access asked: a file held open by others is still told apart.
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information;
    const BOOL known = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (!known) return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        uint64_t(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
}

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

static LRESULT CALLBACK HostWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    auto* handler = reinterpret_cast<MessageHandler*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (handler && message == WM_USER) {
        (*handler)(message, wParam, lParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static const char kWindowClass[] = "OrmelHostWindow";

HWND CreateHostWindow(MessageHandler handler) {
    static const ATOM windowClass = [] {
        WNDCLASSA description = {};
        description.lpfnWndProc = HostWindowProcedure;
        description.hInstance = GetModuleHandleA(nullptr);
        description.lpszClassName = kWindowClass;
        return RegisterClassA(&description);
    }();
    if (!windowClass) throw HostError("cannot register the host window class");
    HWND window = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!window) throw HostError("cannot create the host window");
    SetWindowLongPtrA(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(new MessageHandler(std::move(handler))));
    return window;
}

void DestroyHostWindow(HWND window) {
    auto* handler = reinterpret_cast<MessageHandler*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    DestroyWindow(window);
    delete handler;
}

// The names come from the import lookup table, which the linker always
// writes beside the address table that the loader fills.
void PatchImport(HMODULE module, const char* library, const char* function, void* replacement) {
    auto* base = reinterpret_cast<uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return;
    for (auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         descriptor->Name; ++descriptor) {
        if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), library) != 0 ||
            !descriptor->OriginalFirstThunk)
            continue;
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            DWORD protection = 0;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
            slots->u1.Function = reinterpret_cast<uintptr_t>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
        }
    }
}

static HGLOBAL WINAPI FailingGlobalAlloc(UINT, SIZE_T) { return nullptr; }

void FailGlobalAlloc(HMODULE plugin) {
    PatchImport(plugin, "KERNEL32.dll", "GlobalAlloc", reinterpret_cast<void*>(FailingGlobalAlloc));
}

static int EscapeDownFrom = 0;
static int EscapePolls = 0;

// Escape is down (top bit) and pressed since the last poll (bottom bit) from
// the chosen poll on; other keys are asked of the system.
static SHORT WINAPI CountedGetAsyncKeyState(int virtualKey) {
    if (virtualKey != VK_ESCAPE) return GetAsyncKeyState(virtualKey);
    ++EscapePolls;
    return EscapePolls >= EscapeDownFrom ? SHORT(0x8001) : SHORT(0);
}

void EscapeDownFromCall(HMODULE plugin, int call) {
    EscapeDownFrom = call;
    EscapePolls = 0;
    PatchImport(plugin, "USER32.dll", "GetAsyncKeyState",
                reinterpret_cast<void*>(CountedGetAsyncKeyState));
}

}  // namespace backend
