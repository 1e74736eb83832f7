// The native back-end: plug-ins are shared objects run on the stand-in.
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/backends/backend.h"
#include "host/cli/host_main.h"
#include "host/host_error.h"
#include "platform/standin/standin.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) { return HostMain({argv + 1, argv + argc}); }

namespace backend {

const char* const kPluginSuffix = ".so";

void PrepareProcess() {}

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& inputs) { return inputs; }

fs::path ExecutableDirectory() { return fs::read_symlink("/proc/self/exe").parent_path(); }

std::string FileNameKey(const std::string& name) { return name; }

HMODULE LoadModule(const fs::path& path) { return LoadLibraryA(path.c_str()); }

std::string DefaultSettingsDirectory() {
    fs::path folder;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config && *config) folder = fs::path(config) / "ormel";
    else if (home && *home) folder = fs::path(home) / ".config" / "ormel";
    else throw HostError("no settings folder: neither XDG_CONFIG_HOME nor HOME is set");
    fs::create_directories(folder);
    return folder.string() + "/";
}

std::string AnsiToUtf8(const std::string& ansi) {
    const char* codePage = standin::ResourceLanguage() == 1041 ? "CP932" : "CP1252";
    iconv_t converter = iconv_open("UTF-8", codePage);
    if (converter == iconv_t(-1)) throw HostError(std::string("iconv lacks ") + codePage);
    std::string utf8;
    char* in = const_cast<char*>(ansi.data());
    size_t inLeft = ansi.size();
    char chunk[256];
    while (inLeft > 0) {
        char* out = chunk;
        size_t outLeft = sizeof chunk;
        const size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
        utf8.append(chunk, size_t(out - chunk));
        if (converted == size_t(-1) && errno != E2BIG) {
            // A byte the code page does not define, or a cut double-byte
            // character: show it as '?' and go on.
            utf8 += '?';
            ++in;
            --inLeft;
        }
    }
    iconv_close(converter);
    return utf8;
}

std::optional<FileIdentity> IdentityOf(const fs::path& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{uint64_t(status.st_dev), uint64_t(status.st_ino)};
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

HWND CreateHostWindow(MessageHandler handler) {
    return standin::RegisterWindow([handler](UINT message, WPARAM wParam, LPARAM lParam) {
        handler(message, wParam, lParam);
        return LRESULT(0);
    });
}

void DestroyHostWindow(HWND window) { standin::UnregisterWindow(window); }

void FailGlobalAlloc(HMODULE) { standin::SetGlobalAllocFailure(true); }

void EscapeDownFromCall(HMODULE, int call) { standin::SetEscapeDownFromCall(call); }

}  // namespace backend
