// The controls of Line Pattern's option dialog, for its resource script and
// its bindings; plain defines, since windres's preprocessor reads them too.
#pragma once

#define LINE_PATTERN_SPACING_A_BAR 1009
#define LINE_PATTERN_SPACING_A_READOUT 1015
#define LINE_PATTERN_SPACING_B_BAR 1014
#define LINE_PATTERN_SPACING_B_READOUT 1016
#define LINE_PATTERN_SCALE_BAR 1024
#define LINE_PATTERN_SCALE_READOUT 1025

#define LINE_PATTERN_DRAW_30 1010
#define LINE_PATTERN_DRAW_60 1011
#define LINE_PATTERN_DRAW_120 1012
#define LINE_PATTERN_DRAW_150 1013

// The method radio buttons, in the order of its values.
#define LINE_PATTERN_BLACK 1017
#define LINE_PATTERN_WHITE 1018
#define LINE_PATTERN_REVERSE 1019
#define LINE_PATTERN_COLOR 1020

#define LINE_PATTERN_SWATCH 1021
#define LINE_PATTERN_RED 1005
#define LINE_PATTERN_GREEN 1006
#define LINE_PATTERN_BLUE 1007
#define LINE_PATTERN_SELECT 1008
