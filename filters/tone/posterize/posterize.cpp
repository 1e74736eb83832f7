#include "filters/tone/posterize/posterize.h"

PosterizeLevels PosterizeLevelsFor(int32_t levelIndex) {
    // In 64 bits: levelIndex + 2 must not overflow for a damaged record.
    const int64_t levels = int64_t(levelIndex) + 2;
    if (levels < 2 || levels > 255) return {0, 0, 0, false};
    const int32_t n = int32_t(levels);
    return {n, 255 / n, 255 / (n - 1), true};
}

int32_t PosterizeChannel(int32_t v, int32_t step, int32_t unit) {
    const int32_t q = v / step;
    const int32_t correction = q == 0 ? 0 : q - 1;
    const int32_t t = q * unit + correction;
    return t > 255 ? 255 : t;
}

void PosterizeTable(const PosterizeLevels& levels, uint8_t* table) {
    for (int32_t v = 0; v < 256; ++v)
        table[v] = uint8_t(levels.usable ? PosterizeChannel(v, levels.step, levels.unit) : v);
}
