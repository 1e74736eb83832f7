#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include <optional>
#include <vector>

#include "host/file_names.h"
#include "host/host_error.h"
#include "host/files/system_calls.h"

std::FILE* OpenFileToRead(const std::filesystem::path& path) { return _wfopen(path.c_str(), L"rb"); }

// The C library's reading of the errors that creating a file meets.
static int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_SHARING_VIOLATION: return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        default: return EINVAL;
    }
}

std::FILE* CreateNewFile(const std::filesystem::path& path) {
    // Shared for deletion, which the C library's open does not offer: Ctrl-C
    // deletes a temporary that the run is still writing.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        return nullptr;
    }
    const int descriptor = _open_osfhandle(intptr_t(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (!file) _close(descriptor);
    return file;
}

bool IsPlainFile(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

bool TakeModeOf(const std::filesystem::path& former, std::FILE*, const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(former.c_str());
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & kept)) return true;
    if (SetFileAttributesW(path.c_str(), attributes & kept)) return true;
    errno = ErrnoOf(GetLastError());
    return false;
}

bool FlushToDisk(std::FILE* file) {
    if (FlushFileBuffers(HANDLE(_get_osfhandle(_fileno(file))))) return true;
    errno = ErrnoOf(GetLastError());
    return false;
}

// Windows writes a file's cache out on its own schedule; FlushToDisk waits.
void StartWritingToDisk(std::FILE*) {}

void DeleteAtOnce(const wchar_t* name, bool folder) {
    if (folder) RemoveDirectoryW(name);
    else DeleteFileW(name);
}

// Windows grants large pages only to accounts with a privilege for them.
void AdviseLargePages(void*, size_t) {}

// The name in the ANSI code page, and whether every character has its own
// there. No best fit: "é" made "e" would name another folder.
struct AnsiName {
    std::string bytes;
    bool exact;
};

static AnsiName AnsiNameOf(const std::wstring& wide) {
    if (wide.empty()) return {{}, true};
    // The UTF-8 code page says every name, and takes neither the flag nor the
    // question.
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* askUsedDefault = utf8 ? nullptr : &usedDefault;
    const int length = WideCharToMultiByte(CP_ACP, flags, wide.data(), int(wide.size()), nullptr, 0,
                                           nullptr, askUsedDefault);
    std::string bytes(size_t(length), '\0');
    WideCharToMultiByte(CP_ACP, flags, wide.data(), int(wide.size()), bytes.data(), length, nullptr,
                        askUsedDefault);
    return {bytes, !usedDefault};
}

static std::optional<std::wstring> ShortNameOf(const std::wstring& wide) {
    const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (!size) return std::nullopt;
    std::vector<wchar_t> shortName(size);
    const DWORD length = GetShortPathNameW(wide.c_str(), shortName.data(), size);
    if (!length || length >= size) return std::nullopt;
    return std::wstring(shortName.data(), length);
}

std::string PluginFolderName(const std::filesystem::path& folder) {
    std::wstring wide = folder.native();
    if (wide.empty()) return {};
    if (wide.back() != L'\\' && wide.back() != L'/') wide += L'\\';
    const AnsiName name = AnsiNameOf(wide);
    if (name.exact || GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return name.bytes;
    if (const std::optional<std::wstring> shortName = ShortNameOf(wide)) {
        const AnsiName shortAnsi = AnsiNameOf(*shortName);
        if (shortAnsi.exact) return shortAnsi.bytes;
    }
    throw HostError(NameOf(folder) + ": its name is not in the ANSI code page (" + std::to_string(GetACP()) +
                    ") and it has no short name, so the plug-ins cannot open it");
}
