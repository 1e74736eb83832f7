/*
 * Ties the option dialog's controls to the settings fields by name and joins them with the filter
 * into one plugin description, all built as compile-time constants.
 */
#include "filters/color_target/hue_color/hue_color_filter.h"
#include "filters/color_target/hue_color/hue_color_ids.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"

// Only the first id is given, so the button ids must stay consecutive in the order of hueMode's
// values: 1005 for translate (0), 1006 for unite (1).
static constexpr RadioGroup RadioGroups[] = {
    {.field = FieldNamed(HueColorFields, "hueMode"), .firstId = HUE_COLOR_TRANSLATE},
};

static constexpr ColorBinding Colors[] = {
    {.color = FieldNamed(HueColorFields, "targetColor"),
     .customColors = FieldNamed(HueColorFields, "customColors"), .swatchId = HUE_COLOR_SWATCH,
     .redId = HUE_COLOR_RED, .greenId = HUE_COLOR_GREEN, .blueId = HUE_COLOR_BLUE,
     .buttonId = HUE_COLOR_SELECT},
};

static constexpr ScrollBinding Scrolls[] = {
    {.field = FieldNamed(HueColorFields, "level"), .barId = HUE_COLOR_LEVEL_BAR,
     .readoutId = HUE_COLOR_LEVEL_READOUT, .pageDown = 10, .pageUp = 10},
};

static constexpr DialogDescription Dialog = {
    .colors = Colors,
    .radioGroups = RadioGroups,
    .scrolls = Scrolls,
};

constexpr PluginDescription Plugin = RowFilterPlugin<HueColorFilter>(22, &Dialog);
