// The Windows back-end: plug-ins are DLLs loaded by the system, run with a
// message-only window; failures are injected by patching a DLL's imports.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/backends/backend.h"
#include "host/backends/backend_win32.h"
#include "host/cli/host_main.h"
#include "host/file_names.h"
#include "host/host_error.h"
#include "host/files/whole_file.h"

namespace fs = std::filesystem;

// The entry point of -municode: the arguments in UTF-16, as typed.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.push_back(backend::WideToUtf8(argv[i]));
    return HostMain(words);
}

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

// A plug-in that crashes while the rows stream into the output's temporary:
// the temporaries go, and the crash goes on as it would have.
static LONG WINAPI EndByCrash(EXCEPTION_POINTERS*) {
    DeleteTemporaries();
    return EXCEPTION_CONTINUE_SEARCH;
}

void PrepareProcess() {
    SetUnhandledExceptionFilter(EndByCrash);
    // "\n" stays one byte, so that output and messages match the native
    // host's; images pass through standard input and output unchanged.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    SetConsoleCtrlHandler(EndByConsoleEvent, TRUE);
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

std::wstring Utf8ToWide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

static std::wstring UpperCase(std::wstring text) {
    CharUpperBuffW(text.data(), DWORD(text.size()));
    return text;
}

// Whether `name` matches `pattern`, both in upper case: "*" stands for any
// run of characters, "?" for one.
static bool Matches(const wchar_t* pattern, const wchar_t* name) {
    const wchar_t* star = nullptr;
    const wchar_t* starName = nullptr;
    while (*name) {
        if (*pattern == L'*') {
            star = pattern++;
            starName = name;
        } else if (*pattern == L'?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == L'*') ++pattern;
    return !*pattern;
}

// The files in the order in which Windows lists a folder: by their names in
// upper case. The system also matches a file's short 8.3 name, so that
// "*.jpg" would take "a.jpg_original" (short name A~1.JPG); only the name
// shown counts here.
static std::vector<std::string> FilesMatching(const std::string& pattern) {
    const size_t cut = pattern.find_last_of("\\/:");
    const size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
    const std::wstring namePattern = UpperCase(Utf8ToWide(pattern.substr(nameStart)));
    std::vector<std::pair<std::wstring, std::wstring>> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Utf8ToWide(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    do {
        const std::wstring upper = UpperCase(found.cFileName);
        const bool folder = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        if (!folder && Matches(namePattern.c_str(), upper.c_str())) names.emplace_back(upper, found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    std::vector<std::string> files;
    for (const auto& [upper, name] : names) files.push_back(pattern.substr(0, nameStart) + WideToUtf8(name));
    return files;
}

// The system matches wildcards in a name's last part only. Folders match
// no pattern: the inputs are images.
std::vector<std::string> ExpandWildcards(const std::vector<std::string>& inputs) {
    std::vector<std::string> expanded;
    for (const std::string& input : inputs) {
        // "\\?\" starts a long name; its "?" is none.
        const size_t start = input.rfind("\\\\?\\", 0) == 0 ? 4 : 0;
        const size_t wildcard = input.find_first_of("*?", start);
        if (wildcard == std::string::npos) {
            expanded.push_back(input);
            continue;
        }
        if (input.find_first_of("\\/:", wildcard) != std::string::npos)
            throw HostError(input + ": wildcards stand only in the file's name, not in its folder's");
        const std::vector<std::string> files = FilesMatching(input);
        if (files.empty()) throw HostError(input + ": no file matches");
        expanded.insert(expanded.end(), files.begin(), files.end());
    }
    return expanded;
}

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length < path.size()) return path.substr(0, length);
        path.resize(path.size() * 2);
    }
}

fs::path ExecutableDirectory() { return fs::path(ModulePath()).parent_path(); }

std::string FileNameKey(const std::string& name) { return WideToUtf8(UpperCase(Utf8ToWide(name))); }

HMODULE LoadModule(const fs::path& path) { return LoadLibraryW(path.c_str()); }

std::string DefaultSettingsDirectory() {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (!appData || !*appData) throw HostError("no settings folder: APPDATA is not set");
    return NameOf(fs::path(appData) / L"ORMEL") + "\\";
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
