// The file calls over POSIX descriptors. Share modes have no native
// counterpart and are ignored, as are file attributes. Every open is
// non-blocking, so that a FIFO or a device opens (and then reads as no file
// of data) instead of waiting for a writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <set>

#include "platform/standin/standin.h"

static thread_local DWORD LastError = 0;

struct FileFault {
    DWORD error;
    DWORD bytesWritten;
    int times;
};
static std::optional<FileFault> Faults[int(standin::FileCall::Move) + 1];

// Descriptors behind the live handles; a handle is its descriptor plus one.
static std::set<int>& OpenFiles() {
    static std::set<int> files;
    return files;
}

namespace standin {

void FailNextFileCall(FileCall call, DWORD error, DWORD bytesWritten) { FailFileCalls(call, error, 1, bytesWritten); }

void FailFileCalls(FileCall call, DWORD error, int times, DWORD bytesWritten) {
    Faults[int(call)] = FileFault{error, bytesWritten, times};
}

void ClearFileFaults() {
    for (std::optional<FileFault>& fault : Faults) fault.reset();
}

}  // namespace standin

// The fault injected for the call, as many times as it was asked for.
static std::optional<FileFault> TakeFault(standin::FileCall call) {
    std::optional<FileFault> fault = Faults[int(call)];
    if (fault && --Faults[int(call)]->times <= 0) Faults[int(call)].reset();
    if (fault) LastError = fault->error;
    return fault;
}

// The Windows error that the system reports for errno.
static DWORD ErrorOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ENOTEMPTY: return ERROR_ACCESS_DENIED;
        case EROFS: return ERROR_WRITE_PROTECT;
        case ENOSPC:
        case EDQUOT: return ERROR_DISK_FULL;
        case EEXIST: return ERROR_FILE_EXISTS;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case EBADF: return ERROR_INVALID_HANDLE;
        default: return ERROR_INVALID_PARAMETER;
    }
}

static BOOL Failed(int error) {
    LastError = ErrorOf(error);
    return FALSE;
}

static int DescriptorOf(HANDLE file) {
    const intptr_t value = reinterpret_cast<intptr_t>(file) - 1;
    return value >= 0 && OpenFiles().count(int(value)) ? int(value) : -1;
}

extern "C" DWORD GetLastError() { return LastError; }
extern "C" void SetLastError(DWORD error) { LastError = error; }

// CREATE_NEW makes a file that did not exist, and so never opens an existing
// name or follows a link; OPEN_EXISTING opens a file, never a directory, as
// Windows refuses to open one as a file.
extern "C" HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES,
                              DWORD disposition, DWORD, HANDLE) {
    int flags = O_CLOEXEC | O_NONBLOCK;
    const bool reads = access & GENERIC_READ, writes = access & GENERIC_WRITE;
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    if (disposition == CREATE_NEW) flags |= O_CREAT | O_EXCL;
    else if (disposition != OPEN_EXISTING || !(reads || writes)) {
        LastError = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    if (disposition == CREATE_NEW && TakeFault(standin::FileCall::Create)) return INVALID_HANDLE_VALUE;
    const int file = open(path, flags, 0666);
    if (file < 0) {
        Failed(errno);
        return INVALID_HANDLE_VALUE;
    }
    struct stat status;
    if (fstat(file, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(file);
        LastError = ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
    OpenFiles().insert(file);
    return reinterpret_cast<HANDLE>(intptr_t(file) + 1);
}

extern "C" BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytes, LPDWORD read, LPOVERLAPPED) {
    *read = 0;
    const int file = DescriptorOf(handle);
    if (file < 0) return Failed(EBADF);
    auto* at = static_cast<char*>(buffer);
    while (*read < bytes) {
        const ssize_t got = ::read(file, at + *read, bytes - *read);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Failed(errno);
        if (got == 0) break;
        *read += DWORD(got);
    }
    return TRUE;
}

extern "C" DWORD GetFileSize(HANDLE handle, LPDWORD high) {
    const int file = DescriptorOf(handle);
    struct stat status;
    if (file < 0 || fstat(file, &status) != 0) {
        Failed(file < 0 ? EBADF : errno);
        return INVALID_FILE_SIZE;
    }
    const uint64_t size = uint64_t(status.st_size);
    if (high) *high = DWORD(size >> 32);
    LastError = 0;
    return DWORD(size);
}

static bool WriteAll(int file, const char* buffer, DWORD bytes, DWORD* written) {
    while (*written < bytes) {
        const ssize_t put = write(file, buffer + *written, bytes - *written);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return Failed(errno);
        if (put == 0) return Failed(ENOSPC);
        *written += DWORD(put);
    }
    return true;
}

extern "C" BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytes, LPDWORD written, LPOVERLAPPED) {
    *written = 0;
    const int file = DescriptorOf(handle);
    if (file < 0) return Failed(EBADF);
    const auto* from = static_cast<const char*>(buffer);
    if (const std::optional<FileFault> fault = TakeFault(standin::FileCall::Write)) {
        const DWORD error = fault->error;
        WriteAll(file, from, std::min(fault->bytesWritten, bytes), written);
        LastError = error;
        return FALSE;
    }
    return WriteAll(file, from, bytes, written);
}

extern "C" BOOL FlushFileBuffers(HANDLE handle) {
    const int file = DescriptorOf(handle);
    if (file < 0) return Failed(EBADF);
    if (TakeFault(standin::FileCall::Flush)) return FALSE;
    // A descriptor opened for reading only cannot be flushed on Windows.
    if ((fcntl(file, F_GETFL) & O_ACCMODE) == O_RDONLY) return Failed(EACCES);
    return fsync(file) == 0 ? TRUE : Failed(errno);
}

extern "C" DWORD GetFileType(HANDLE handle) {
    const int file = DescriptorOf(handle);
    struct stat status;
    if (file < 0 || fstat(file, &status) != 0) {
        LastError = ERROR_INVALID_HANDLE;
        return FILE_TYPE_UNKNOWN;
    }
    if (S_ISREG(status.st_mode)) return FILE_TYPE_DISK;
    if (S_ISCHR(status.st_mode)) return FILE_TYPE_CHAR;
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

// A failed close still releases the handle, as on Windows.
extern "C" BOOL CloseHandle(HANDLE handle) {
    const int file = DescriptorOf(handle);
    if (file < 0) return Failed(EBADF);
    OpenFiles().erase(file);
    const int closed = close(file);
    if (TakeFault(standin::FileCall::Close)) return FALSE;
    return closed == 0 ? TRUE : Failed(errno);
}

extern "C" BOOL MoveFileExA(LPCSTR existing, LPCSTR replacement, DWORD flags) {
    if (TakeFault(standin::FileCall::Move)) return FALSE;
    struct stat status;
    if (lstat(existing, &status) != 0) return Failed(errno);
    // Without the flag an existing target is kept and the move fails.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && lstat(replacement, &status) == 0) {
        LastError = ERROR_FILE_EXISTS;
        return FALSE;
    }
    // A file's permissions are the POSIX form of its attributes, and a user
    // who set them on the file expects them kept when it is replaced.
    if (lstat(replacement, &status) == 0 && S_ISREG(status.st_mode) && chmod(existing, status.st_mode & 0777) != 0)
        return Failed(errno);
    return rename(existing, replacement) == 0 ? TRUE : Failed(errno);
}

// Attributes have no native counterpart: every name that exists is a plain
// one, and the move keeps the replaced file's mode instead.
extern "C" DWORD GetFileAttributesA(LPCSTR path) {
    struct stat status;
    if (stat(path, &status) == 0) return FILE_ATTRIBUTE_NORMAL;
    Failed(errno);
    return INVALID_FILE_ATTRIBUTES;
}

extern "C" BOOL SetFileAttributesA(LPCSTR path, DWORD) {
    struct stat status;
    return stat(path, &status) == 0 ? TRUE : Failed(errno);
}

extern "C" BOOL DeleteFileA(LPCSTR path) {
    struct stat status;
    if (lstat(path, &status) != 0) return Failed(errno);
    if (S_ISDIR(status.st_mode)) return Failed(EACCES);
    return unlink(path) == 0 ? TRUE : Failed(errno);
}
