#include "filters/color_target/hue_color/hue_color_filter.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"

static constexpr RadioGroup RadioGroups[] = {
    {.field = FieldNamed(HueColorFields, "hueMode"), .firstId = 1005},
};

static constexpr ColorBinding Colors[] = {
    {.color = FieldNamed(HueColorFields, "targetColor"),
     .customColors = FieldNamed(HueColorFields, "customColors"), .swatchId = 1021, .redId = 1013,
     .greenId = 1014, .blueId = 1007, .buttonId = 1015},
};

static constexpr ScrollBinding Scrolls[] = {
    {.field = FieldNamed(HueColorFields, "level"), .barId = 1009, .readoutId = 1010,
     .pageDown = 10, .pageUp = 10},
};

static constexpr DialogDescription Dialog = {
    .colors = Colors,
    .radioGroups = RadioGroups,
    .scrolls = Scrolls,
};

constexpr PluginDescription Plugin = RowFilterPlugin<HueColorFilter>(22, &Dialog);
