// The controls of Posterize's option dialog, for its resource script and its
// bindings; plain defines, since windres's preprocessor reads them too.
#pragma once

#define POSTERIZE_LEVELS_BAR 1001
#define POSTERIZE_LEVELS_READOUT 1004
