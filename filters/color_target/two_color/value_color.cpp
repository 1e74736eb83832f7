// Value->Color (ORMEL_05): the measure is the largest channel, so bright
// pixels approach the high colour and dark ones the low colour.
#include "filters/color_target/two_color/two_color_plugin.h"

constexpr PluginDescription Plugin =
    TwoColorPlugin<kMeasureValue, ValueColorFields, ValueColorLayout>::Description;
