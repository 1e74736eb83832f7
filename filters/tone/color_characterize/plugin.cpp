/*
 * Describes the plugin without a dialog, as its filter has no settings.
 */
#include "filters/tone/color_characterize/characterize_filter.h"
#include "frame/plugin.h"

constexpr PluginDescription Plugin = RowFilterPlugin<ColorCharacterizeFilter>(24);
