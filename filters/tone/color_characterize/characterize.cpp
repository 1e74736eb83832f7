#include "filters/tone/color_characterize/characterize.h"

void CharacterizePixel(const uint8_t* in, uint8_t* out) {
    const int32_t c0 = in[0], c1 = in[1], c2 = in[2];
    if (c0 == c1 && c1 == c2) {
        out[0] = out[1] = out[2] = uint8_t(CharacterizeGrey(c0));
        return;
    }
    const int32_t m = (c0 + c1 + c2) / 3;
    out[0] = uint8_t(CharacterizeChannel(c0, m));
    out[1] = uint8_t(CharacterizeChannel(c1, m));
    out[2] = uint8_t(CharacterizeChannel(c2, m));
}

namespace {

// The result of every (mean, channel) pair and of every grey, built by the
// compiler from the direct rules above.
struct CharacterizeTables {
    uint8_t channel[256][256];
    uint8_t grey[256];
};

constexpr CharacterizeTables BuildTables() {
    CharacterizeTables tables{};
    for (int32_t m = 0; m < 256; ++m)
        for (int32_t v = 0; v < 256; ++v) tables.channel[m][v] = uint8_t(CharacterizeChannel(v, m));
    for (int32_t g = 0; g < 256; ++g) tables.grey[g] = uint8_t(CharacterizeGrey(g));
    return tables;
}

constexpr CharacterizeTables kTables = BuildTables();

}  // namespace

void CharacterizeRow(int32_t width, uint8_t* pixels) {
    for (int32_t x = 0; x < width; ++x, pixels += 3) {
        const int32_t c0 = pixels[0], c1 = pixels[1], c2 = pixels[2];
        if (c0 == c1 && c1 == c2) {
            pixels[0] = pixels[1] = pixels[2] = kTables.grey[c0];
            continue;
        }
        const uint8_t* byMean = kTables.channel[(c0 + c1 + c2) / 3];
        pixels[0] = byMean[c0];
        pixels[1] = byMean[c1];
        pixels[2] = byMean[c2];
    }
}
