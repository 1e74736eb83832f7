// The controls of Hue->Color's option dialog, for its resource script and its
// bindings; plain defines, since windres's preprocessor reads them too.
#pragma once

// The hueMode radio buttons, in the order of its values.
#define HUE_COLOR_TRANSLATE 1005
#define HUE_COLOR_UNITE 1006

#define HUE_COLOR_SWATCH 1021
#define HUE_COLOR_RED 1013
#define HUE_COLOR_GREEN 1014
#define HUE_COLOR_BLUE 1007
#define HUE_COLOR_SELECT 1015

#define HUE_COLOR_LEVEL_BAR 1009
#define HUE_COLOR_LEVEL_READOUT 1010
