// The controls of the Value->Color and Saturation->Color option dialog, the
// same in both, for their resource scripts and bindings; plain defines, since
// windres's preprocessor reads them too.
#pragma once

#define TWO_COLOR_HIGH_LEVEL_BAR 1001
#define TWO_COLOR_HIGH_LEVEL_READOUT 1004
#define TWO_COLOR_LOW_LEVEL_BAR 1002
#define TWO_COLOR_LOW_LEVEL_READOUT 1015

#define TWO_COLOR_HIGH_SWATCH 1010
#define TWO_COLOR_HIGH_RED 1005
#define TWO_COLOR_HIGH_GREEN 1006
#define TWO_COLOR_HIGH_BLUE 1007
#define TWO_COLOR_HIGH_SELECT 1008

#define TWO_COLOR_LOW_SWATCH 1014
#define TWO_COLOR_LOW_RED 1009
#define TWO_COLOR_LOW_GREEN 1011
#define TWO_COLOR_LOW_BLUE 1012
#define TWO_COLOR_LOW_SELECT 1013
