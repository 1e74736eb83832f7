// The plug-ins of the roster with options, each with the scroll bindings its
// dialog routes, for the tests that run over every dialog.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

#include "filters/color_target/hue_color/hue_color_ids.h"
#include "filters/color_target/two_color/two_color_ids.h"
#include "filters/line_pattern/line_pattern_ids.h"
#include "filters/neighbourhood/star_ids.h"
#include "filters/tone/burn/burn_ids.h"
#include "filters/tone/hi_light/hi_light_ids.h"
#include "filters/tone/posterize/posterize_ids.h"
#include "roster/ormel_roster.h"

// A number field on a scroll bar: a line moves it by 1, a page by its own steps.
struct ScrollUnderTest {
    const char* field;
    int bar;
    int readout;
    int32_t pageDown;
    int32_t pageUp;
};

// The scroll bindings of each plug-in with options, in the order its dialog
// routes them.
struct PluginScrolls {
    const char* plugin;  // ORMEL_NN
    std::vector<ScrollUnderTest> scrolls;
};

inline const PluginScrolls kPluginScrolls[] = {
    {"ORMEL_02",
     {{"redPlus", HI_LIGHT_RED_BAR, HI_LIGHT_RED_READOUT, 1, 1},
      {"greenPlus", HI_LIGHT_GREEN_BAR, HI_LIGHT_GREEN_READOUT, 1, 1},
      {"bluePlus", HI_LIGHT_BLUE_BAR, HI_LIGHT_BLUE_READOUT, 1, 1}}},
    {"ORMEL_03", {{"burnLevel", BURN_LEVEL_BAR, BURN_LEVEL_READOUT, 1, 1}}},
    {"ORMEL_04", {{"levelIndex", POSTERIZE_LEVELS_BAR, POSTERIZE_LEVELS_READOUT, 1, 2}}},
    {"ORMEL_05",
     {{"highLevel", TWO_COLOR_HIGH_LEVEL_BAR, TWO_COLOR_HIGH_LEVEL_READOUT, 10, 10},
      {"lowLevel", TWO_COLOR_LOW_LEVEL_BAR, TWO_COLOR_LOW_LEVEL_READOUT, 10, 10}}},
    {"ORMEL_06",
     {{"highLevel", TWO_COLOR_HIGH_LEVEL_BAR, TWO_COLOR_HIGH_LEVEL_READOUT, 10, 10},
      {"lowLevel", TWO_COLOR_LOW_LEVEL_BAR, TWO_COLOR_LOW_LEVEL_READOUT, 10, 10}}},
    {"ORMEL_07", {{"level", HUE_COLOR_LEVEL_BAR, HUE_COLOR_LEVEL_READOUT, 10, 10}}},
    {"ORMEL_08", {{"range", STAR_RANGE_BAR, STAR_RANGE_READOUT, 1, 1}}},
    {"ORMEL_09", {{"range", STAR_RANGE_BAR, STAR_RANGE_READOUT, 1, 1}}},
    {"ORMEL_10",
     {{"spacingA", LINE_PATTERN_SPACING_A_BAR, LINE_PATTERN_SPACING_A_READOUT, 10, 10},
      {"spacingB", LINE_PATTERN_SPACING_B_BAR, LINE_PATTERN_SPACING_B_READOUT, 10, 10},
      {"scale", LINE_PATTERN_SCALE_BAR, LINE_PATTERN_SCALE_READOUT, 2, 2}}},
};

// A plug-in of the roster with options, and its scroll bindings (null when
// the table above lacks them).
struct DialogPlugin {
    const RosterPlugin* plugin;
    const std::vector<ScrollUnderTest>* scrolls;
};

inline void PrintTo(const DialogPlugin& dialog, std::ostream* out) { *out << dialog.plugin->name; }

inline std::vector<DialogPlugin> DialogPlugins() {
    std::vector<DialogPlugin> dialogs;
    for (const RosterPlugin& plugin : kRoster) {
        if (!plugin.hasOptions) continue;
        const std::vector<ScrollUnderTest>* scrolls = nullptr;
        for (const PluginScrolls& entry : kPluginScrolls)
            if (std::string_view(entry.plugin) == plugin.name) scrolls = &entry.scrolls;
        dialogs.push_back({&plugin, scrolls});
    }
    return dialogs;
}
