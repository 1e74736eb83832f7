/*
 * Binds levelIndex, from which a run derives its level count, to a scroll bar and its readout, and
 * describes the plugin with that dialog.
 */
#include "filters/tone/posterize/posterize_filter.h"
#include "filters/tone/posterize/posterize_ids.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"

// The page steps differ, 1 for pageDown and 2 for pageUp, so one shared value cannot replace them.
static constexpr ScrollBinding Scrolls[] = {
    {.field = FieldNamed(PosterizeFields, "levelIndex"), .barId = POSTERIZE_LEVELS_BAR,
     .readoutId = POSTERIZE_LEVELS_READOUT, .pageDown = 1, .pageUp = 2},
};

static constexpr DialogDescription Dialog = {.scrolls = Scrolls};

constexpr PluginDescription Plugin = RowFilterPlugin<PosterizeFilter>(22, &Dialog);
