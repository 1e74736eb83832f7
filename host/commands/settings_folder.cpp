#include "host/commands/settings_folder.h"

#include <cstdio>
#include <system_error>

#include "host/backends/backend.h"
#include "host/file_names.h"
#include "host/host_error.h"
#include "host/backends/plugin_module.h"
#include "host/files/system_calls.h"
#include "host/files/whole_file.h"
#include "host/records/record_layouts.h"
#include "host/records/record_text.h"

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

// Why no file in the folder, or the settings file of `layout` when there is
// one, can be opened, or nothing.
static std::optional<std::string> UnreadableReason(const std::string& folder, const RecordLayout* layout) {
    const fs::path path = folder.empty() ? fs::path(".") : PathOf(folder).parent_path();
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) return "no such folder";
    if (!error && !fs::is_directory(status)) return "not a folder";
    // Opening a file inside takes the right to search the folder.
    if (!error) status = fs::status(path / ".", error);
    if (error) return error.message();
    if (layout && !PluginSettingsPath(PluginFolderName(PathOf(folder)), layout->settingsFileName))
        return LongPathText();
    return std::nullopt;
}

void NoteUnreadableFolder(const std::string& folder, const RecordLayout* layout) {
    if (const std::optional<std::string> reason = UnreadableReason(folder, layout))
        std::fprintf(stderr, "ormel-host: %s: cannot read the settings (%s); the defaults are used\n",
                     folder.c_str(), reason->c_str());
}

void CreateSettingsFolder(const std::string& folder) {
    if (!folder.empty()) CreateFolders(folder, "cannot create the settings folder");
}

const RecordLayout& SettingsLayoutOf(const fs::path& module) {
    const RecordLayout* layout = RecordLayoutFor(SettingsFileNameOf(module));
    if (!layout)
        throw HostError(NameOf(module.stem()) + ": no settings that ormel-host knows (no " +
                        SettingsFileNameOf(module) + ")");
    return *layout;
}
