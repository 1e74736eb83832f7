/*
 * Opens files by POSIX calls; O_EXCL makes the check for an existing name and the creation one
 * step.
 */
#include <fcntl.h>
#include <unistd.h>

#include "host/new_file.h"

std::FILE* OpenFileToRead(const std::filesystem::path& path) { return std::fopen(path.c_str(), "rb"); }

std::FILE* CreateNewFile(const std::filesystem::path& path) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    std::FILE* file = fdopen(descriptor, "wb");
    // When fdopen fails, the descriptor still belongs to this function.
    if (!file) close(descriptor);
    return file;
}
