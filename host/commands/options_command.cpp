// `options`: one FilterOption call, its dialog worked by a script or a person.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "host/backends/backend.h"
#include "host/commands/commands.h"
#include "host/scripts/dialog_script.h"
#include "host/file_names.h"
#include "host/host_error.h"
#include "host/host_message.h"
#include "host/backends/plugin_module.h"
#include "host/files/system_calls.h"
#include "host/records/kept_record.h"
#include "host/records/record_text.h"
#include "host/commands/settings_folder.h"

namespace fs = std::filesystem;

static std::string ReadScript(const std::string& path) {
    // Only a regular file is read: a pipe or a device could hold the run
    // for ever.
    std::error_code error;
    const fs::file_status status = fs::status(PathOf(path), error);
    if (fs::is_directory(status)) throw HostError(path + ": is a folder, not a script");
    if (fs::exists(status) && !fs::is_regular_file(status))
        throw HostError(path + ": the script is not a regular file");
    std::ifstream file(PathOf(path), std::ios::binary);
    if (!file) throw HostError(path + ": cannot read the script");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The dialog's result on stdout and what its ending did to the settings file
// on stderr. OK saves, and the plug-in tells no one when that fails: a save
// moves a new file into place, even when its bytes stay the same.
static void ReportEnding(backend::DialogEnding ending, int32_t result, const fs::path& file,
                         const std::optional<backend::FileIdentity>& before, const RecordLayout* layout) {
    std::printf("result %d\n", int(result));
    std::fflush(stdout);
    const std::optional<backend::FileIdentity> after = backend::IdentityOf(file);
    if (ending != backend::DialogEnding::Ok)
        PrintHostMessage(std::string(ending == backend::DialogEnding::CloseBox ? "close box" : "Cancel") +
                         ": settings not changed");
    else if (after && after != before)
        PrintHostMessage("OK: settings saved to " + NameOf(file));
    else
        PrintHostMessage("OK: settings not saved: " + SaveFailure(file, layout ? layout->size : 0));
}

int OptionsCommand(const OptionsArguments& arguments) {
    // The whole script is read first: a malformed line opens no dialog.
    std::optional<ScriptPlayer> player;
    if (arguments.scriptFile)
        player.emplace(ParseScript(ReadScript(*arguments.scriptFile), *arguments.scriptFile),
                       *arguments.scriptFile);
    const PluginModule plugin = LoadPlugin(LocatePlugin(arguments.plugin));
    const FilterOptionProc filterOption = FindFilterOption(plugin);
    const std::string folder = SettingsFolder(arguments.settingsDir);
    CreateSettingsFolder(folder);
    const KeptRecord kept = RecordKeptBy(plugin.path);
    const fs::path file = PathOf(folder + kept.settingsFileName);
    const std::optional<backend::FileIdentity> before = backend::IdentityOf(file);

    const int32_t result =
        backend::ShowOptions(plugin, filterOption, PluginFolderName(PathOf(folder)),
                             player ? &*player : nullptr);
    const backend::DialogEnding ending = backend::LastDialogEnding();
    if (ending == backend::DialogEnding::NotShown)
        throw HostError(NameOf(plugin.path.stem()) + ": the option dialog could not be shown");
    // A script that failed on an action pressed Cancel itself: its failure is
    // the whole report.
    if (player && player->Failure()) throw HostError(*player->Failure());
    ReportEnding(ending, result, file, before, kept.layout);
    // Actions left after the script's own ending come after that ending,
    // which may have saved.
    if (player) {
        player->DialogEnded();
        if (player->Failure()) throw HostError(*player->Failure());
    }
    return 0;
}
