// The plug-ins with options, each with its record's layout and the scroll
// bindings its dialog routes, for the tests that run over every dialog.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "filters/color_target/hue_color/hue_color_ids.h"
#include "filters/color_target/hue_color/hue_color_settings.h"
#include "filters/color_target/two_color/two_color_ids.h"
#include "filters/color_target/two_color/two_color_settings.h"
#include "filters/line_pattern/line_pattern_ids.h"
#include "filters/line_pattern/line_pattern_settings.h"
#include "filters/neighbourhood/dim/dim_settings.h"
#include "filters/neighbourhood/softly/softly_settings.h"
#include "filters/neighbourhood/star_ids.h"
#include "filters/tone/burn/burn_ids.h"
#include "filters/tone/burn/burn_settings.h"
#include "filters/tone/hi_light/hi_light_ids.h"
#include "filters/tone/hi_light/hi_light_settings.h"
#include "filters/tone/posterize/posterize_ids.h"
#include "filters/tone/posterize/posterize_settings.h"

// A number field on a scroll bar: a line moves it by 1, a page by its own steps.
struct ScrollUnderTest {
    const char* field;
    int bar;
    int readout;
    int32_t pageDown;
    int32_t pageUp;
};

struct DialogPlugin {
    const char* name;  // ORMEL_NN
    const char* path;
    const RecordLayout* layout;
    std::vector<ScrollUnderTest> scrolls;
};

inline void PrintTo(const DialogPlugin& plugin, std::ostream* out) { *out << plugin.name; }

inline const DialogPlugin kDialogPlugins[] = {
    {"ORMEL_02", ORMEL_02_PATH, &HiLightLayout,
     {{"redPlus", HI_LIGHT_RED_BAR, HI_LIGHT_RED_READOUT, 1, 1},
      {"greenPlus", HI_LIGHT_GREEN_BAR, HI_LIGHT_GREEN_READOUT, 1, 1},
      {"bluePlus", HI_LIGHT_BLUE_BAR, HI_LIGHT_BLUE_READOUT, 1, 1}}},
    {"ORMEL_03", ORMEL_03_PATH, &BurnLayout,
     {{"burnLevel", BURN_LEVEL_BAR, BURN_LEVEL_READOUT, 1, 1}}},
    {"ORMEL_04", ORMEL_04_PATH, &PosterizeLayout,
     {{"levelIndex", POSTERIZE_LEVELS_BAR, POSTERIZE_LEVELS_READOUT, 1, 2}}},
    {"ORMEL_05", ORMEL_05_PATH, &ValueColorLayout,
     {{"highLevel", TWO_COLOR_HIGH_LEVEL_BAR, TWO_COLOR_HIGH_LEVEL_READOUT, 10, 10},
      {"lowLevel", TWO_COLOR_LOW_LEVEL_BAR, TWO_COLOR_LOW_LEVEL_READOUT, 10, 10}}},
    {"ORMEL_06", ORMEL_06_PATH, &SaturationColorLayout,
     {{"highLevel", TWO_COLOR_HIGH_LEVEL_BAR, TWO_COLOR_HIGH_LEVEL_READOUT, 10, 10},
      {"lowLevel", TWO_COLOR_LOW_LEVEL_BAR, TWO_COLOR_LOW_LEVEL_READOUT, 10, 10}}},
    {"ORMEL_07", ORMEL_07_PATH, &HueColorLayout,
     {{"level", HUE_COLOR_LEVEL_BAR, HUE_COLOR_LEVEL_READOUT, 10, 10}}},
    {"ORMEL_08", ORMEL_08_PATH, &SoftlyLayout,
     {{"range", STAR_RANGE_BAR, STAR_RANGE_READOUT, 1, 1}}},
    {"ORMEL_09", ORMEL_09_PATH, &DimLayout,
     {{"range", STAR_RANGE_BAR, STAR_RANGE_READOUT, 1, 1}}},
    {"ORMEL_10", ORMEL_10_PATH, &LinePatternLayout,
     {{"spacingA", LINE_PATTERN_SPACING_A_BAR, LINE_PATTERN_SPACING_A_READOUT, 10, 10},
      {"spacingB", LINE_PATTERN_SPACING_B_BAR, LINE_PATTERN_SPACING_B_READOUT, 10, 10},
      {"scale", LINE_PATTERN_SCALE_BAR, LINE_PATTERN_SCALE_READOUT, 2, 2}}},
};
