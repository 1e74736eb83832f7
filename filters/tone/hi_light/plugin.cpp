/*
 * Ties each of the three strengths to its own scroll bar and readout, and builds the plugin's
 * description from HiLightFilter and that dialog. The bindings pick their fields from
 * HiLightFields by name, so a renamed setting has to be renamed here too.
 */
#include "filters/tone/hi_light/hi_light_filter.h"
#include "filters/tone/hi_light/hi_light_ids.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"

// Routed in this order: red, green, blue.
static constexpr ScrollBinding Scrolls[] = {
    {.field = FieldNamed(HiLightFields, "redPlus"), .barId = HI_LIGHT_RED_BAR,
     .readoutId = HI_LIGHT_RED_READOUT, .pageDown = 1, .pageUp = 1},
    {.field = FieldNamed(HiLightFields, "greenPlus"), .barId = HI_LIGHT_GREEN_BAR,
     .readoutId = HI_LIGHT_GREEN_READOUT, .pageDown = 1, .pageUp = 1},
    {.field = FieldNamed(HiLightFields, "bluePlus"), .barId = HI_LIGHT_BLUE_BAR,
     .readoutId = HI_LIGHT_BLUE_READOUT, .pageDown = 1, .pageUp = 1},
};

static constexpr DialogDescription Dialog = {.scrolls = Scrolls};

constexpr PluginDescription Plugin = RowFilterPlugin<HiLightFilter>(22, &Dialog);
