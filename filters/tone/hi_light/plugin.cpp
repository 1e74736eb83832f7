#include "filters/tone/hi_light/hi_light_filter.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"

// Routed in this order: red, green, blue.
static constexpr ScrollBinding Scrolls[] = {
    {.field = FieldNamed(HiLightFields, "redPlus"), .barId = 1001, .readoutId = 1004,
     .pageDown = 1, .pageUp = 1},
    {.field = FieldNamed(HiLightFields, "greenPlus"), .barId = 1002, .readoutId = 1005,
     .pageDown = 1, .pageUp = 1},
    {.field = FieldNamed(HiLightFields, "bluePlus"), .barId = 1003, .readoutId = 1006,
     .pageDown = 1, .pageUp = 1},
};

static constexpr DialogDescription Dialog = {.scrolls = Scrolls};

constexpr PluginDescription Plugin = RowFilterPlugin<HiLightFilter>(22, &Dialog);
