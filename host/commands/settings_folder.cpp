#include "host/commands/settings_folder.h"

#include <system_error>

#include "host/backends/backend.h"
#include "host/file_names.h"
#include "host/host_error.h"
#include "host/host_message.h"
#include "host/files/system_calls.h"
#include "host/files/whole_file.h"
#include "host/records/kept_record.h"
#include "host/records/record_text.h"

namespace fs = std::filesystem;

static bool EndsWithSeparator(const std::string& dir) {
    // back() needs a character to read, so the caller tests for an empty string first.
    const char last = dir.back();
    return last == '/' || last == char(fs::path::preferred_separator);
}

std::string SettingsFolder(const std::optional<std::string>& dir) {
    if (!dir) return backend::DefaultSettingsDirectory();
    // An empty string must not gain a separator: "/" would name the root instead of the current
    // folder.
    if (dir->empty() || EndsWithSeparator(*dir)) return *dir;
    return *dir + char(fs::path::preferred_separator);
}

// Why no file in the folder, or the settings file of `layout` when there is
// one, can be opened, or nothing.
static std::optional<std::string> UnreadableReason(const std::string& folder, const RecordLayout* layout) {
    // parent_path() only drops the separator at the end here: "a/b/" gives "a/b".
    const fs::path path = folder.empty() ? fs::path(".") : PathOf(folder).parent_path();
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    // Tested before the general error below, so that a missing folder gets this wording and not
    // the system's.
    if (status.type() == fs::file_type::not_found) return "no such folder";
    if (!error && !fs::is_directory(status)) return "not a folder";
    // Opening a file inside takes the right to search the folder.
    if (!error) status = fs::status(path / ".", error);
    // Holds the error of either status call, as the second runs only when the first gave none.
    if (error) return error.message();
    if (layout && !PluginSettingsPath(PluginFolderName(PathOf(folder)), layout->settingsFileName))
        return LongPathText();
    return std::nullopt;
}

void NoteUnreadableFolder(const std::string& folder, const RecordLayout* layout) {
    if (const std::optional<std::string> reason = UnreadableReason(folder, layout))
        PrintHostMessage(folder + ": cannot read the settings (" + *reason + "); the defaults are used");
}

void CreateSettingsFolder(const std::string& folder) {
    // An empty folder is the current one, which needs no creating.
    if (!folder.empty()) CreateFolders(folder, "cannot create the settings folder");
}

// The folder whose settings the plug-in reads, or nothing when no default
// folder can be named. When the plug-in will run on its defaults for want
// of it, one line says so: always for a folder the user named, for the
// default folder only when the plug-in keeps settings (`layout`, when the
// host knows it).
static std::optional<std::string> FolderToRead(const std::optional<std::string>& dir,
                                               const RecordLayout* layout) {
    const bool keepsSettings = layout != nullptr;
    std::string folder;
    try {
        folder = SettingsFolder(dir);
    } catch (const HostError& error) {
        if (keepsSettings) PrintHostMessage(std::string(error.what()) + "; the defaults are used");
        return std::nullopt;
    }
    if (dir || keepsSettings) NoteUnreadableFolder(folder, layout);
    return folder;
}

RunSettingsFolder::~RunSettingsFolder() {
    if (temporary.empty()) return;
    std::error_code error;
    fs::remove_all(temporary, error);
    ForgetTemporary(record);
    ForgetTemporary(temporary);
}

void PrepareRunSettings(RunSettingsFolder& settings, const std::optional<std::string>& dir,
                        const std::vector<std::string>& assignments, const fs::path& module) {
    // Changes need a layout that the host knows; a run without them only
    // asks whether the plug-in keeps settings.
    const RecordLayout* layout = assignments.empty() ? RecordKeptBy(module).layout : &KnownLayoutOf(module);
    const std::optional<std::string> folder = FolderToRead(dir, layout);
    if (folder && assignments.empty()) {
        settings.folder = *folder;
        return;
    }
    settings.temporary = CreateTemporaryFolder();
    RememberTemporary(settings.temporary, true);
    settings.folder = NameOf(settings.temporary / "");
    if (assignments.empty()) return;
    LoadedRecord record = LoadRecord(*layout, PathOf(folder.value_or(settings.folder) + layout->settingsFileName));
    for (const std::string& assignment : assignments) AssignField(*layout, record.bytes, assignment);
    settings.record = settings.temporary / layout->settingsFileName;
    RememberTemporary(settings.record, false);
    SaveRecord(record.bytes, settings.record);
}
