// Writes the roster for the shell scripts: one plug-in a line, in the order
// of their names, its fields separated by tabs:
//   NAME GROUP FOLDER OPTIONS SETTINGS_FILE ENGLISH_TITLE JAPANESE_TITLE
// OPTIONS is "options" or "-", SETTINGS_FILE "-" for a plug-in that keeps none.
#include <fstream>
#include <iostream>

#include "frame/record_fields.h"
#include "roster/ormel_roster.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: roster_list OUT\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    for (const RosterPlugin& plugin : kRoster) {
        out << plugin.name << '\t' << plugin.group << '\t' << plugin.folder << '\t'
            << (plugin.hasOptions ? "options" : "-") << '\t'
            << (plugin.layout ? plugin.layout->settingsFileName : "-") << '\t' << plugin.englishTitle << '\t'
            << plugin.japaneseTitle << '\n';
    }
    out.close();
    if (!out) {
        std::cerr << "roster_list: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
