#include "filters/tone/color_characterize/characterize.h"
#include "frame/plugin.h"

static void CharacterizeRowStep(int32_t, int32_t width, uint8_t* pixels) {
    CharacterizeRow(width, pixels);
}

constexpr PluginDescription Plugin = {
    .titleLimit = 24,
    .rowStep = CharacterizeRowStep,
};
