// The old file calls over POSIX descriptors. Share modes have no native
// counterpart and are ignored, as are file attributes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/standin/standin.h"

constexpr int kAccessMask = 0x3;
constexpr int kAccessWrite = 0x1;
constexpr int kAccessReadWrite = 0x2;

static std::optional<UINT> FailingWrite;

namespace standin {

void FailNextWrite(int bytesWritten) { FailingWrite = UINT(std::max(bytesWritten, 0)); }

}  // namespace standin

// Opens a file, never a directory: Windows refuses to open one as a file.
static HFILE OpenPlainFile(LPCSTR path, int flags) {
    const int file = open(path, flags | O_CLOEXEC, 0666);
    if (file < 0) return HFILE_ERROR;
    struct stat status;
    if (fstat(file, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(file);
        return HFILE_ERROR;
    }
    return file;
}

extern "C" HFILE _lopen(LPCSTR path, int mode) {
    switch (mode & kAccessMask) {
        case OF_READ: return OpenPlainFile(path, O_RDONLY);
        case kAccessWrite: return OpenPlainFile(path, O_WRONLY);
        case kAccessReadWrite: return OpenPlainFile(path, O_RDWR);
        default: return HFILE_ERROR;
    }
}

extern "C" HFILE _lcreat(LPCSTR path, int) { return OpenPlainFile(path, O_RDWR | O_CREAT | O_TRUNC); }

extern "C" UINT _lread(HFILE file, LPVOID buffer, UINT bytes) {
    auto* at = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < bytes) {
        const ssize_t got = read(file, at + done, bytes - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return UINT(HFILE_ERROR);
        if (got == 0) break;
        done += UINT(got);
    }
    return done;
}

static bool WriteAll(HFILE file, LPCCH buffer, UINT bytes) {
    UINT done = 0;
    while (done < bytes) {
        const ssize_t put = write(file, buffer + done, bytes - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += UINT(put);
    }
    return true;
}

extern "C" UINT _lwrite(HFILE file, LPCCH buffer, UINT bytes) {
    if (FailingWrite) {
        const UINT partial = std::min(*FailingWrite, bytes);
        FailingWrite.reset();
        WriteAll(file, buffer, partial);
        return UINT(HFILE_ERROR);
    }
    return WriteAll(file, buffer, bytes) ? bytes : UINT(HFILE_ERROR);
}

extern "C" HFILE _lclose(HFILE file) { return close(file) == 0 ? 0 : HFILE_ERROR; }

extern "C" BOOL MoveFileExA(LPCSTR existing, LPCSTR replacement, DWORD flags) {
    // Without the flag an existing target is kept and the move fails.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && access(replacement, F_OK) == 0) return FALSE;
    return rename(existing, replacement) == 0;
}

extern "C" BOOL DeleteFileA(LPCSTR path) { return unlink(path) == 0; }
