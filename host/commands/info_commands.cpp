// `info` and `list`: what plug-ins say of themselves.
#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "host/backends/backend.h"
#include "host/commands/commands.h"
#include "host/file_names.h"
#include "host/host_error.h"
#include "host/backends/plugin_module.h"

namespace fs = std::filesystem;

// Two lowercase digits a byte, high half first: the byte 0xE9 gives "e9". The loop variable is
// unsigned because a plain char may be negative, and its shifted value would then index before
// `digits`.
static std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

int InfoCommand(const std::string& plugin) {
    const PluginModule module = LoadPlugin(LocatePlugin(plugin));
    const PluginTitle title = AskTitle(module);
    std::printf("title %s\ntitle-bytes %s\nhas-options %d\nkind %d\nresult %d\n",
                backend::AnsiToUtf8(title.bytes).c_str(), Hex(title.bytes).c_str(),
                int(title.hasOptions), int(title.kind), int(title.result));
    // The plug-in's own result is only printed; it does not change the exit status.
    return 0;
}

int ListCommand(const std::string& dir) {
    const fs::path folder = dir.empty() ? backend::ExecutableDirectory() : PathOf(dir);
    std::error_code error;
    // With an error code the test does not throw: a missing folder gives false and ends here too.
    if (!fs::is_directory(folder, error)) throw HostError(NameOf(folder) + ": not a folder");
    fs::directory_iterator entries(folder, error);
    if (error) throw HostError(NameOf(folder) + ": cannot read the folder (" + error.message() + ")");

    std::vector<fs::path> candidates;
    for (const fs::directory_entry& entry : entries)
        if (entry.is_regular_file(error) && HasPluginSuffix(entry.path())) candidates.push_back(entry.path());
    // Directory iteration has no set order, so sorting keeps the listing stable. Case counts:
    // "Zoom" comes before "blur".
    std::sort(candidates.begin(), candidates.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });

    for (const fs::path& path : candidates) {
        // Caught inside the loop, so one file that fails does not end the listing. The line is
        // printed only after both calls succeed.
        try {
            const PluginModule module = LoadPlugin(path);
            const PluginTitle title = AskTitle(module);
            std::printf("%s\t%s\t%d\n", NameOf(path.filename()).c_str(),
                        backend::AnsiToUtf8(title.bytes).c_str(), int(title.hasOptions));
        } catch (const HostError&) {
            // Not a plug-in: not listed.
        }
    }
    // A folder without plug-ins prints nothing and still succeeds.
    return 0;
}
