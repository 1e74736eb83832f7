/*
 * Carries out the host's file, folder and large-page requests with Linux system calls, keeping
 * nothing between calls. Opening, creating and flushing report failure as null or false instead of
 * throwing.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/files/system_calls.h"

std::FILE* OpenFileToRead(const std::filesystem::path& path) { return std::fopen(path.c_str(), "rb"); }

std::FILE* CreateNewFile(const std::filesystem::path& path) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    std::FILE* file = fdopen(descriptor, "wb");
    // fdopen takes over the descriptor only when it succeeds, so a failure has to close it here.
    if (!file) close(descriptor);
    return file;
}

bool IsPlainFile(const std::filesystem::path& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool TakeModeOf(const std::filesystem::path& former, std::FILE* file, const std::filesystem::path&) {
    struct stat status;
    if (stat(former.c_str(), &status) != 0) return true;
    // Only the nine permission bits are carried over, not set-user-ID or sticky; fchmod, unlike
    // open, ignores the umask.
    return fchmod(fileno(file), status.st_mode & 0777) == 0;
}

bool FlushToDisk(std::FILE* file) { return fsync(fileno(file)) == 0; }

void StartWritingToDisk(std::FILE* file) {
    // The whole file: pages already on their way are passed over, and a
    // failure shows in FlushToDisk.
    sync_file_range(fileno(file), 0, 0, SYNC_FILE_RANGE_WRITE);
}

void DeleteAtOnce(const char* name, bool folder) {
    if (folder) rmdir(name);
    else unlink(name);
}

void AdviseLargePages(void* start, size_t bytes) {
    // madvise takes whole pages; the kernel uses large ones where 2 MB
    // aligned spans lie inside.
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // Rounds up to a page: with 4096-byte pages, 5000 becomes 9095 / 4096 * 4096 = 8192.
    const uintptr_t first = (uintptr_t(start) + page - 1) / page * page;
    const uintptr_t end = uintptr_t(start) + bytes;
    // A short span may end before its first page boundary, and the unsigned difference would then
    // wrap.
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

std::string PluginFolderName(const std::filesystem::path& folder) {
    std::string name = folder.string();
    if (!name.empty() && name.back() != '/') name += '/';
    return name;
}
