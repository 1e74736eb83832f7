// The controls of Burn's option dialog, for its resource script and its
// bindings; plain defines, since windres's preprocessor reads them too.
#pragma once

#define BURN_LEVEL_BAR 1001
#define BURN_LEVEL_READOUT 1002
