#include "filters/tone/burn/burn_filter.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"

static constexpr ScrollBinding Scrolls[] = {
    {.field = FieldNamed(BurnFields, "burnLevel"), .barId = 1001, .readoutId = 1002,
     .pageDown = 1, .pageUp = 1},
};

static constexpr DialogDescription Dialog = {.scrolls = Scrolls};

constexpr PluginDescription Plugin = RowFilterPlugin<BurnFilter>(22, &Dialog);
