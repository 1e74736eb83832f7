#include "host/commands/settings_folder.h"

#include "host/backends/backend.h"
#include "host/file_names.h"
#include "host/host_error.h"
#include "host/backends/plugin_module.h"
#include "host/records/record_layouts.h"

namespace fs = std::filesystem;

static bool EndsWithSeparator(const std::string& dir) {
    const char last = dir.back();
    return last == '/' || last == char(fs::path::preferred_separator);
}

std::string SettingsFolder(const std::optional<std::string>& dir) {
    if (!dir) return backend::DefaultSettingsDirectory();
    if (dir->empty() || EndsWithSeparator(*dir)) return *dir;
    return *dir + char(fs::path::preferred_separator);
}

const RecordLayout& SettingsLayoutOf(const fs::path& module) {
    const RecordLayout* layout = RecordLayoutFor(SettingsFileNameOf(module));
    if (!layout)
        throw HostError(NameOf(module.stem()) + ": no settings that ormel-host knows (no " +
                        SettingsFileNameOf(module) + ")");
    return *layout;
}
