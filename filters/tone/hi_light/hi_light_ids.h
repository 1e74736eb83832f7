// The controls of Hi-Light Velto's option dialog, for its resource script and
// its bindings; plain defines, since windres's preprocessor reads them too.
#pragma once

#define HI_LIGHT_RED_BAR 1001
#define HI_LIGHT_GREEN_BAR 1002
#define HI_LIGHT_BLUE_BAR 1003
#define HI_LIGHT_RED_READOUT 1004
#define HI_LIGHT_GREEN_READOUT 1005
#define HI_LIGHT_BLUE_READOUT 1006
