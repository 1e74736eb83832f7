#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "host/images/system_calls.h"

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
        // Errors not listed, including those from setting attributes or flushing, become EINVAL.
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
    // From here the descriptor owns the handle, and after _fdopen the stream owns the descriptor.
    // Each failure path therefore closes only the outermost owner made so far.
    const int descriptor = _open_osfhandle(intptr_t(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (!file) _close(descriptor);
    return file;
}

void DeleteAtOnce(const wchar_t* name, bool folder) {
    if (folder) RemoveDirectoryW(name);
    else DeleteFileW(name);
}

// Windows grants large pages only to accounts with a privilege for them.
void AdviseLargePages(void*, size_t) {}
