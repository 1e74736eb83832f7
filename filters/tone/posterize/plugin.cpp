#include "filters/tone/posterize/posterize_filter.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"

static constexpr ScrollBinding Scrolls[] = {
    {.field = FieldNamed(PosterizeFields, "levelIndex"), .barId = 1001, .readoutId = 1004,
     .pageDown = 1, .pageUp = 2},
};

static constexpr DialogDescription Dialog = {.scrolls = Scrolls};

constexpr PluginDescription Plugin = RowFilterPlugin<PosterizeFilter>(22, &Dialog);
