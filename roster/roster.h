// What the build knows of each plug-in, as the generated ormel_roster.h lists
// them, and the rule that names a plug-in's settings file.
#pragma once

#include <stddef.h>

#include <string_view>

struct RecordLayout;

// ORMEL_NN keeps ormel_nn.dat: a plug-in's settings file is its name in
// lower case with ".dat". Writes that name for `plugin` through `out`.
template <typename Out>
constexpr Out WriteSettingsFileName(std::string_view plugin, Out out) {
    for (char c : plugin) *out++ = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    for (char c : std::string_view(".dat")) *out++ = c;
    return out;
}

// Whether `file` is the settings file that the rule above names for `plugin`.
template <size_t N>
constexpr bool IsSettingsFileOf(std::string_view file, const char (&plugin)[N]) {
    char expected[N - 1 + 4] = {};
    WriteSettingsFileName(std::string_view(plugin, N - 1), expected);
    return file == std::string_view(expected, sizeof expected);
}

struct RosterPlugin {
    const char* name;           // ORMEL_NN, the module's name
    const char* group;          // its group's folder in filters/: "tone"
    const char* folder;         // its own folder in filters/: "tone/posterize"
    const char* englishTitle;   // the menu titles of its .rc
    const char* japaneseTitle;  // UTF-8
    bool hasOptions;            // an option dialog
    const RecordLayout* layout; // its settings record, or null: it keeps none
    const char* module;         // the module this build makes
    const char* resources;      // its compiled .res
};
