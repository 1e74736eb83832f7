/*
 * Thin, stateless wrappers over POSIX and Linux calls that report failure by a null result or not
 * at all.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "host/images/system_calls.h"

std::FILE* OpenFileToRead(const std::filesystem::path& path) { return std::fopen(path.c_str(), "rb"); }

std::FILE* CreateNewFile(const std::filesystem::path& path) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    std::FILE* file = fdopen(descriptor, "wb");
    // Once fdopen succeeds, fclose closes the descriptor too; without a stream it must be closed
    // here.
    if (!file) close(descriptor);
    return file;
}

void DeleteAtOnce(const char* name, bool folder) {
    if (folder) rmdir(name);
    else unlink(name);
}

void AdviseLargePages(void* start, size_t bytes) {
    // madvise takes whole pages; the kernel uses large ones where 2 MB
    // aligned spans lie inside.
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // Rounded up to a page boundary, as madvise requires: with 4096-byte pages, start 5000 gives
    // 8192.
    const uintptr_t first = (uintptr_t(start) + page - 1) / page * page;
    const uintptr_t end = uintptr_t(start) + bytes;
    // A block ending before that boundary is skipped, as the unsigned length would wrap.
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

std::string PluginFolderName(const std::filesystem::path& folder) {
    std::string name = folder.string();
    // An empty path stays empty, since a lone slash would name the root.
    if (!name.empty() && name.back() != '/') name += '/';
    return name;
}
