// Value->Color (ORMEL_05): the measure is the largest channel, so bright
// pixels approach the high colour and dark ones the low colour.
#include "filters/color_target/two_color/two_color_dialog.h"
#include "filters/color_target/two_color/value_color_filter.h"
#include "frame/plugin.h"

constexpr PluginDescription Plugin =
    RowFilterPlugin<ValueColorFilter>(22, &TwoColorBindings<ValueColorFields>::Dialog);
