// Posterize: every channel reduced to n evenly spread levels.
#pragma once

#include <stdint.h>

// The run's values derived from levelIndex. `usable` is false for a level
// count below 2 or above 255 (only a damaged record holds one): every pixel
// is then written back unchanged.
struct PosterizeLevels {
    int32_t levels;
    int32_t step;
    int32_t unit;
    bool usable;
};

PosterizeLevels PosterizeLevelsFor(int32_t levelIndex);

// One channel byte v mapped to its level.
int32_t PosterizeChannel(int32_t v, int32_t step, int32_t unit);

// The result of every byte value for a run: a table the row step looks up.
void PosterizeTable(const PosterizeLevels& levels, uint8_t* table);
