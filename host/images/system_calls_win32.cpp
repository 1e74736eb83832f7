#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "host/images/system_calls.h"

std::FILE* OpenFileToRead(const std::filesystem::path& path) { return _wfopen(path.c_str(), L"rb"); }

std::FILE* CreateNewFile(const std::filesystem::path& path) {
    // _O_EXCL is CreateFile's CREATE_NEW.
    const int descriptor = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                                  _S_IREAD | _S_IWRITE);
    if (descriptor < 0) return nullptr;
    std::FILE* file = _fdopen(descriptor, "wb");
    if (!file) _close(descriptor);
    return file;
}

// Windows grants large pages only to accounts with a privilege for them.
void AdviseLargePages(void*, size_t) {}
