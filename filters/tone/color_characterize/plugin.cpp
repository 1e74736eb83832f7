/*
 * PrepareRun sets the shared Run from the processor's features, and the row step reads it, so
 * preparation comes first.
 */
#include "filters/tone/color_characterize/characterize.h"
#include "frame/plugin.h"

static CharacterizeRun Run;

static void PrepareRun() { PrepareCharacterizeRun(Run); }

static void CharacterizeRowStep(int32_t, int32_t width, uint8_t* pixels) { CharacterizeRow(Run, width, pixels); }

constexpr PluginDescription Plugin = {
    .titleLimit = 24,
    .prepareRun = PrepareRun,
    .rowStep = CharacterizeRowStep,
};
