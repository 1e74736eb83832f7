// A PNG's image data deflated on several cores: the rows are filtered as they
// come and cut into stretches of a fixed size, each deflated on its own
// thread after the 32 KB of filtered bytes before it, and joined into one
// zlib stream. The bytes do not depend on the number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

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
constexpr size_t kPngStretchBytes = size_t(256) << 10;

// The threads that deflate an output's rows as they come: rows arrive at the
// pace of one decoder and one plug-in, which four keep up with; each thread
// more keeps a heap of its own (some 0.7 MB) and gains no time.
constexpr unsigned kPngDeflateThreads = 4;

// The zlib stream of the rows as an 8-bit RGB or RGBA PNG (no interlace)
// holds them, each row with the Paeth filter, deflated with Z_RLE, handed to
// `write` in order, a stretch at a time, on the calling thread. `rowsDone`
// hears of the rows written so far. Throws std::bad_alloc when zlib or a
// thread lacks memory.
void DeflatePngRows(const PngRows& rows, unsigned threads,
                    const std::function<void(const uint8_t* bytes, size_t length)>& write,
                    const std::function<void(int64_t rowsDone)>& rowsDone);

struct PngDeflation;

// The rows deflated as they come, top first, each once: a stretch goes to a
// thread as soon as its last row is in, and the stretches are handed to
// `write` in order, on the calling thread, while the rows go on; at most as
// many stretches as threads are under way at once.
struct PngRowDeflater {
    std::unique_ptr<PngDeflation> deflation;

    PngRowDeflater();
    PngRowDeflater(PngRowDeflater&&) noexcept;
    ~PngRowDeflater();
};

PngRowDeflater StartPngDeflation(uint32_t width, uint32_t height, bool withAlpha, unsigned threads,
                                 std::function<void(const uint8_t* bytes, size_t length)> write,
                                 std::function<void(int64_t rowsDone)> rowsDone);

// The next row: width x 3 bytes of blue, green, red, and width of alpha
// when the rows have it (else null).
void DeflatePngRow(PngRowDeflater& deflater, const uint8_t* bgr, const uint8_t* alpha);

// Once the last row is in: the stretches still under way, written.
void FinishPngDeflation(PngRowDeflater& deflater);
