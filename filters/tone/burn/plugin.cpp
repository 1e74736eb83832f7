/*
 * Binds the burnLevel setting to a scroll bar and its readout, and builds the plugin's description
 * from BurnFilter and that dialog.
 */
#include "filters/tone/burn/burn_filter.h"
#include "filters/tone/burn/burn_ids.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"

static constexpr ScrollBinding Scrolls[] = {
    {.field = FieldNamed(BurnFields, "burnLevel"), .barId = BURN_LEVEL_BAR,
     .readoutId = BURN_LEVEL_READOUT, .pageDown = 1, .pageUp = 1},
};

static constexpr DialogDescription Dialog = {.scrolls = Scrolls};

constexpr PluginDescription Plugin = RowFilterPlugin<BurnFilter>(22, &Dialog);
