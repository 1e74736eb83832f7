// `settings`: a plug-in's settings file listed, or changed and saved, with no
// dialog.
#include <cstdio>
#include <string>
#include <vector>

#include "host/commands/commands.h"
#include "host/file_names.h"
#include "host/backends/plugin_module.h"
#include "host/records/record_text.h"
#include "host/commands/settings_folder.h"

namespace fs = std::filesystem;

int SettingsCommand(const SettingsArguments& arguments) {
    const RecordLayout& layout = SettingsLayoutOf(LocatePlugin(arguments.plugin));
    const std::string folder = SettingsFolder(arguments.settingsDir);
    const fs::path file = PathOf(folder + layout.settingsFileName);
    LoadedRecord record = LoadRecord(layout, file);

    if (arguments.assignments.empty()) {
        for (const std::string& line : DescribeRecord(layout, record, file))
            std::printf("%s\n", line.c_str());
        return 0;
    }
    // Every change is checked before the file is touched.
    for (const std::string& assignment : arguments.assignments)
        AssignField(layout, record.bytes, assignment);
    if (!folder.empty()) fs::create_directories(PathOf(folder));
    SaveRecord(record.bytes, file);
    std::fprintf(stderr, "settings saved to %s\n", NameOf(file).c_str());
    return 0;
}
