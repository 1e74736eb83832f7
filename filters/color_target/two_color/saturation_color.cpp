// Saturation->Color (ORMEL_06): the measure is the spread of the channels, so
// vivid pixels approach the high colour and greys, black and white the low one.
#include "filters/color_target/two_color/saturation_color_filter.h"
#include "filters/color_target/two_color/two_color_dialog.h"
#include "frame/plugin.h"

constexpr PluginDescription Plugin =
    RowFilterPlugin<SaturationColorFilter>(22, &TwoColorBindings<SaturationColorFields>::Dialog);
