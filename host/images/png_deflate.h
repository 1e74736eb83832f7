// A PNG's image data deflated on several cores: the rows are filtered and
// cut into stretches of a fixed size, each deflated on its own thread after
// the 32 KB of filtered bytes before it, and joined into one zlib stream.
// The bytes do not depend on the number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// The host's rows: blue, green, red, top row first, and alpha aside (null
// when there is none).
struct PngRows {
    const uint8_t* bgr;
    const uint8_t* alpha;
    uint32_t width;
    uint32_t height;
};

// Filtered bytes in a stretch (at least one row each): small enough to keep
// every core busy on a large picture, large enough that the joins cost
// nothing measurable in size.
constexpr size_t kPngStretchBytes = size_t(512) << 10;

// The zlib stream of the rows as an 8-bit RGB or RGBA PNG (no interlace)
// holds them, each row with the Paeth filter, deflated with Z_RLE, handed to
// `write` in order, a stretch at a time, on the calling thread. `rowsDone`
// hears of the rows written so far. Throws std::bad_alloc when zlib or a
// thread lacks memory.
void DeflatePngRows(const PngRows& rows, unsigned threads,
                    const std::function<void(const uint8_t* bytes, size_t length)>& write,
                    const std::function<void(int64_t rowsDone)>& rowsDone);
