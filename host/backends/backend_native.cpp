// The native back-end: plug-ins are shared objects run on the stand-in.
#include <iconv.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "host/backends/backend.h"
#include "host/cli/host_main.h"
#include "host/backends/backend_native.h"
#include "host/host_error.h"
#include "host/files/whole_file.h"
#include "platform/standin/res_file.h"
#include "platform/standin/standin.h"
#include "platform/standin/string_table.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) { return HostMain({argv + 1, argv + argc}); }

namespace backend {

const char* const kPluginSuffix = ".so";

static const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The run's temporaries go, then the signal ends the host as it would have
// without this handler: the signal stays blocked until the handler returns.
static void EndBySignal(int signal) {
    DeleteTemporaries();
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    // The default action must be back before the raise, or the pending signal would enter this
    // handler again.
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// A plug-in that crashes while the rows stream into the output's temporary:
// the temporaries go, then the signal's former action (the default, or a
// sanitizer's report) takes it: a fault returns to its instruction, which
// faults again in the same place, and a signal raised or sent (abort) is
// raised again, to arrive once the handler returns.
static const int kCrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
static struct sigaction FormerCrashActions[std::size(kCrashSignals)];

static void EndByCrash(int signal, siginfo_t* info, void*) {
    DeleteTemporaries();
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
        if (kCrashSignals[i] == signal) sigaction(signal, &FormerCrashActions[i], nullptr);
    if (info->si_code <= 0) raise(signal);
}

void PrepareProcess() {
    // A reader that has gone (a closed pipe) is a write that fails: the
    // command deletes its temporaries and says so, as on Windows.
    signal(SIGPIPE, SIG_IGN);
    struct sigaction crash = {};
    crash.sa_sigaction = EndByCrash;
    crash.sa_flags = SA_SIGINFO;
    sigemptyset(&crash.sa_mask);
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
        sigaction(kCrashSignals[i], &crash, &FormerCrashActions[i]);
    struct sigaction ending = {};
    ending.sa_handler = EndBySignal;
    sigemptyset(&ending.sa_mask);
    for (const int signal : kEndingSignals) sigaddset(&ending.sa_mask, signal);
    for (const int signal : kEndingSignals) {
        // One that whoever started the host ignores (SIGINT for a job of a
        // script in the background) stays ignored.
        struct sigaction before;
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(signal, &ending, nullptr);
    }
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& inputs) { return inputs; }

// Linux keeps this link on the running executable, whatever the working directory or argv[0];
// read_symlink throws where /proc is not mounted.
fs::path ExecutableDirectory() { return fs::read_symlink("/proc/self/exe").parent_path(); }

std::string FileNameKey(const std::string& name) { return name; }

HMODULE LoadModule(const fs::path& path) { return LoadLibraryA(path.c_str()); }

std::string DefaultSettingsDirectory() {
    fs::path folder;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // An empty variable counts as unset: with XDG_CONFIG_HOME empty and HOME=/h the result is
    // /h/.config/ormel/.
    if (config && *config) folder = fs::path(config) / "ormel";
    else if (home && *home) folder = fs::path(home) / ".config" / "ormel";
    else throw HostError("no settings folder: neither XDG_CONFIG_HOME nor HOME is set");
    // SettingsPath appends the file name with no separator of its own, so the slash must come from
    // here.
    return folder.string() + "/";
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string utf8;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        // A surrogate pair makes one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. The ++i takes the second unit, so the loop does not encode it again.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (code < 0x80) {
            utf8 += char(code);
        } else if (code < 0x800) {
            // The first byte's prefix tells the length and each later byte carries six bits: 0xE9
            // becomes C3 (0xC0 | 3) and A9 (0x80 | 0x29).
            utf8 += char(0xC0 | code >> 6);
            utf8 += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            utf8 += char(0xE0 | code >> 12);
            utf8 += char(0x80 | (code >> 6 & 0x3F));
            utf8 += char(0x80 | (code & 0x3F));
        } else {
            utf8 += char(0xF0 | code >> 18);
            utf8 += char(0x80 | (code >> 12 & 0x3F));
            utf8 += char(0x80 | (code >> 6 & 0x3F));
            utf8 += char(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

std::optional<std::string> EnglishTitle(HMODULE module) {
    try {
        const std::optional<std::u16string> title =
            standin::FindString(standin::ModuleResources(module), 1, standin::kLanguageEnglish);
        if (title) return Utf16ToUtf8(*title);
    } catch (const standin::ResourceFormatError&) {
        // A module without resources of ours has no title.
    }
    return std::nullopt;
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
        // iconv moves in and out past what it converted, so a full chunk (E2BIG) is appended and
        // the next pass resumes there with an empty one.
        const size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
        utf8.append(chunk, size_t(out - chunk));
        if (converted == size_t(-1) && errno != E2BIG) {
            // A byte the code page does not define, or a cut double-byte
            // character: show it as '?' and go on.
            utf8 += '?';
            // iconv stops at the offending byte, so it is stepped over by hand or the loop would
            // never end: a, 0x81, b in CP1252 gives a?b.
            ++in;
            --inLeft;
        }
    }
    iconv_close(converter);
    return utf8;
}

std::optional<FileIdentity> IdentityOf(const fs::path& path) {
    struct stat status;
    // stat follows symbolic links, so a link and its target get the same identity; any failure, a
    // dangling link included, gives nothing.
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{uint64_t(status.st_dev), uint64_t(status.st_ino)};
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

HWND CreateHostWindow(MessageHandler handler) {
    // The handler returns nothing but a window procedure owes an LRESULT, so the wrapper answers 0
    // to each message it passes on.
    return standin::RegisterWindow([handler](UINT message, WPARAM wParam, LPARAM lParam) {
        handler(message, wParam, lParam);
        return LRESULT(0);
    });
}

void DestroyHostWindow(HWND window) { standin::UnregisterWindow(window); }

// The module goes unused: the failure is switched on through standin, not for one plug-in.
void FailGlobalAlloc(HMODULE) { standin::SetGlobalAllocFailure(true); }

void EscapeDownFromCall(HMODULE, int call) { standin::SetEscapeDownFromCall(call); }

}  // namespace backend
