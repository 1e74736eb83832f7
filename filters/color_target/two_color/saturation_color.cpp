// Saturation->Color (ORMEL_06): the measure is the spread of the channels, so
// vivid pixels approach the high colour and greys, black and white the low one.
#include "filters/color_target/two_color/two_color_plugin.h"

constexpr PluginDescription Plugin =
    TwoColorPlugin<kMeasureSpread, SaturationColorFields, SaturationColorLayout>::Description;
