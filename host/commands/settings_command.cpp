// `settings`: a plug-in's settings file listed, or changed and saved, with no
// dialog.
#include <cstdio>
#include <string>
#include <vector>

#include "host/commands/commands.h"
#include "host/file_names.h"
#include "host/backends/plugin_module.h"
#include "host/host_error.h"
#include "host/records/kept_record.h"
#include "host/records/record_text.h"
#include "host/commands/settings_folder.h"

namespace fs = std::filesystem;

// A plug-in that reports no options keeps no settings file: its listing is
// that one line, printed here, and a change is refused. False for a plug-in
// that keeps settings, with nothing said.
static bool SaidToHaveNoSettings(const fs::path& module, const SettingsArguments& arguments) {
    if (RecordKeptBy(module).layout || AskTitle(LoadPlugin(module)).hasOptions)
        return false;
    const std::string none = NameOf(module.stem()) + " has no settings";
    if (!arguments.assignments.empty()) throw HostError(arguments.assignments[0] + ": " + none);
    std::printf("%s\n", none.c_str());
    return true;
}

int SettingsCommand(const SettingsArguments& arguments) {
    const fs::path module = LocatePlugin(arguments.plugin);
    if (SaidToHaveNoSettings(module, arguments)) return 0;
    const RecordLayout& layout = KnownLayoutOf(module);
    const std::string folder = SettingsFolder(arguments.settingsDir);
    const fs::path file = PathOf(folder + layout.settingsFileName);
    const bool listing = arguments.assignments.empty();
    // A listing's first line says where its values come from; a folder that
    // the user named and that cannot be read also gets a line of its own.
    if (listing && arguments.settingsDir) NoteUnreadableFolder(folder, &layout);
    LoadedRecord record = LoadRecord(layout, file);

    if (listing) {
        for (const std::string& line : DescribeRecord(layout, record, file))
            std::printf("%s\n", line.c_str());
        return 0;
    }
    // Every change is checked before the file is touched.
    for (const std::string& assignment : arguments.assignments)
        AssignField(layout, record.bytes, assignment);
    CreateSettingsFolder(folder);
    SaveRecord(record.bytes, file);
    std::fprintf(stderr, "settings saved to %s\n", NameOf(file).c_str());
    return 0;
}
