// The controls of the Softly and Dim option dialog, the same in both, for
// their resource scripts and bindings; plain defines, since windres's
// preprocessor reads them too.
#pragma once

#define STAR_RED_BOX 1010
#define STAR_GREEN_BOX 1011
#define STAR_BLUE_BOX 1012

#define STAR_RANGE_BAR 1009
#define STAR_RANGE_READOUT 1015
