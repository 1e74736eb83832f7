// `options`: one FilterOption call, its dialog worked by a script or a person.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "host/backend.h"
#include "host/commands.h"
#include "host/dialog_script.h"
#include "host/host_error.h"
#include "host/plugin_module.h"

// Reads in binary mode through stream buffer iterators, which skip no white space, so the parser
// receives the bytes as they are in the file.
static std::string ReadScript(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw HostError(path + ": cannot read the script");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// With a script, `player` answers the dialog; without one it stays empty and ShowOptions receives
// null. ParseOptions lets that through only where the host can show a dialog to a person.
int OptionsCommand(const OptionsArguments& arguments) {
    // The whole script is read first: a malformed line opens no dialog.
    std::optional<ScriptPlayer> player;
    if (arguments.scriptFile)
        player.emplace(ParseScript(ReadScript(*arguments.scriptFile), *arguments.scriptFile),
                       *arguments.scriptFile);
    const PluginModule plugin = LoadPlugin(LocatePlugin(arguments.plugin));
    const FilterOptionProc filterOption = FindFilterOption(plugin);
    const std::string settingsDir =
        arguments.settingsDir ? *arguments.settingsDir : backend::DefaultSettingsDirectory();

    const int32_t result =
        backend::ShowOptions(plugin, filterOption, settingsDir, player ? &*player : nullptr);
    if (player) {
        player->DialogEnded();
        // Asked after DialogEnded has told the player that no more dialog follows. Throwing here
        // means that a failed script prints no result line.
        if (player->Failure()) throw HostError(*player->Failure());
    }
    std::printf("result %d\n", int(result));
    return 0;
}
