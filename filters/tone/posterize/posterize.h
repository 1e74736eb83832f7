// Posterize: every channel reduced to n evenly spread levels.
#pragma once

#include <stdint.h>

// The most levels a run can make: one per byte value.
constexpr int32_t kPosterizeMostLevels = 255;

// The run's values derived from levelIndex. `usable` is false for a level
// count below 2 or above kPosterizeMostLevels (only a damaged record holds
// one): every pixel is then written back unchanged.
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

// What a run derives once. The plain form looks every byte up in the table;
// the vector form (SSE2) works out v / step with `reciprocal`, ceil(65536 /
// step), which is exact for every byte while step is 2 or more.
struct PosterizeRun {
    uint8_t table[256];
    bool vector;
    uint16_t reciprocal;
    uint16_t unit;
};

// Chooses the vector form where the processor has SSE2 and the levels allow it.
void PreparePosterizeRun(PosterizeRun& run, int32_t levelIndex);

// Same bytes in either form: those of the table.
void PosterizeRow(const PosterizeRun& run, int32_t width, uint8_t* pixels);
