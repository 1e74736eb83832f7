#include "filters/line_pattern/line_pattern.h"

#include <tmmintrin.h>

#include "frame/processor.h"

PaintBytes SplitPaintColor(uint32_t color) {
    return {{uint8_t((color >> 16) & 0xFF), uint8_t((color >> 8) & 0xFF), uint8_t(color & 0xFF)}};
}

bool LineSetOn(int32_t spacing, int32_t scale) { return spacing >= 1 && scale >= 1; }

bool OnLine(int64_t l, int32_t spacing, int32_t scale) {
    const int64_t period = int64_t(spacing) * scale;
    if (l >= 0) return l % period <= scale;
    return (-l - 1) % period >= int64_t(spacing - 1) * scale - 1;
}

int32_t LineMethodByte(int32_t method, int32_t v, int32_t paintByte) {
    switch (method) {
        case kLineDarken: return v / 2;
        case kLineLighten: return v + (255 - v) / 2;
        case kLineInvert: return 255 - v;
        case kLinePaint: return paintByte;
        default: return v;
    }
}

// L of the family at the pixel, in 64 bits: no position the host can hand
// over makes it wrap.
static int64_t LineValue(const LineForm& form, int32_t x, int32_t y) {
    return int64_t(form.x) * x + int64_t(form.y) * y;
}

static void ApplyMethod(int32_t method, const PaintBytes& paint, uint8_t* pixel) {
    for (int32_t c = 0; c < 3; ++c) pixel[c] = uint8_t(LineMethodByte(method, pixel[c], paint.bytes[c]));
}

// A set changes the pixel at most once, whichever of its families meet there.
static void SetTest(const LinePatternOptions& options, const PaintBytes& paint, int32_t spacing,
                    int32_t x, int32_t y, uint8_t* pixel) {
    bool drawn = false;
    for (int32_t f = 0; f < kLineFamilies; ++f) {
        if (options.families[f] == 1 && !drawn &&
            OnLine(LineValue(kLineForms[f], x, y), spacing, options.scale)) {
            ApplyMethod(options.method, paint, pixel);
            drawn = true;
        }
    }
}

void LinePatternRowDirect(const LinePatternOptions& options, int32_t y, int32_t width,
                          uint8_t* pixels) {
    const PaintBytes paint = SplitPaintColor(options.paintColor);
    const int32_t spacings[2] = {options.spacingA, options.spacingB};
    for (int32_t x = 0; x < width; ++x)
        for (int32_t spacing : spacings)
            if (LineSetOn(spacing, options.scale)) SetTest(options, paint, spacing, x, y, pixels + 3 * x);
}

void PrepareLinePatternRun(LinePatternRun& run, const LinePatternOptions& options) {
    const int32_t spacings[2] = {options.spacingA, options.spacingB};
    for (int32_t s = 0; s < 2; ++s)
        run.sets[s] = {LineSetOn(spacings[s], options.scale), int64_t(spacings[s]) * options.scale};
    run.scale = options.scale;
    for (int32_t f = 0; f < kLineFamilies; ++f) run.families[f] = options.families[f] == 1;
    const PaintBytes paint = SplitPaintColor(options.paintColor);
    run.method = options.method;
    run.paint = paint;
    run.vector = options.method >= kLineDarken && options.method <= kLinePaint && ProcessorFeaturesNow().ssse3;
    for (int32_t c = 0; c < 3; ++c) {
        for (int32_t v = 0; v < 256; ++v) {
            const int32_t once = LineMethodByte(options.method, v, paint.bytes[c]);
            const int32_t twice = LineMethodByte(options.method, once, paint.bytes[c]);
            run.bytes[0][c][v] = uint8_t(v);
            run.bytes[1][c][v] = run.bytes[2][c][v] = uint8_t(once);
            run.bytes[3][c][v] = uint8_t(twice);
        }
    }
}

// Pixels per block: a row is marked and drawn one block at a time, so the
// marks need no memory of the row's size.
constexpr int32_t kBlock = 256;

// Where one family's lines cross the row: the first pixel not yet looked at
// and the non-negative remainder of its L modulo the period. L moves by
// 1 << shift from one pixel to the next, so the remainder is carried along
// instead of divided for.
struct FamilyWalk {
    int64_t next;
    int64_t remainder;
    int32_t shift;
};

// Marks with 1 the pixels x of [start, end) on the family's lines, each
// line s + 1 values of L wide, and leaves the walk at end or beyond. The
// period is at least s + 2, so one subtraction brings every sum back below it.
static void MarkFamily(FamilyWalk& walk, int64_t period, int32_t scale, int32_t start,
                       int32_t end, uint8_t* marks) {
    const int32_t step = 1 << walk.shift;
    while (walk.next < end) {
        const int64_t r = walk.remainder;
        if (r <= scale) {
            // On a line for as long as L stays within it.
            const int64_t length = ((scale - r) >> walk.shift) + 1;
            const int64_t stop = walk.next + length < end ? walk.next + length : end;
            for (int64_t x = walk.next; x < stop; ++x) marks[x - start] = 1;
            walk.remainder = r + step * (stop - walk.next);
            if (walk.remainder >= period) walk.remainder -= period;
            walk.next = stop;
        } else {
            // Off the lines until L reaches the next multiple of the period.
            const int64_t skip = (period - r + step - 1) >> walk.shift;
            walk.next += skip;
            walk.remainder = r + step * skip - period;
        }
    }
}

// One set's marks along a row, 1 for a pixel on its lines. L moves by a
// whole period when x does, so the marks repeat every period pixels: a
// period of at most a block is marked once per row and then read off, a
// longer one is walked block by block.
struct SetMarks {
    bool drawn;      // on, with at least one family
    bool repeats;
    int32_t length;  // of the repeating marks
    int32_t offset;  // where the next block starts in them
    FamilyWalk walks[kLineFamilies];
    uint8_t marks[2 * kBlock];  // one period and a block more, or the walked block
};

static const uint8_t NoMarks[kBlock] = {};

static void MarkWalks(SetMarks& set, const LinePatternRun& run, int64_t period, int32_t start,
                      int32_t end) {
    for (int32_t i = 0; i < end - start; ++i) set.marks[i] = 0;
    for (int32_t f = 0; f < kLineFamilies; ++f)
        if (run.families[f]) MarkFamily(set.walks[f], period, run.scale, start, end, set.marks);
}

static void StartSetMarks(SetMarks& set, const LinePatternRun& run, const LineSetRun& lines,
                          int32_t x, int32_t y) {
    set.drawn = lines.on && (run.families[0] || run.families[1] || run.families[2] || run.families[3]);
    if (!set.drawn) return;
    for (int32_t f = 0; f < kLineFamilies; ++f) {
        const int64_t r = (int64_t(kLineForms[f].x) * x + int64_t(kLineForms[f].y) * y) % lines.period;
        set.walks[f] = {0, r < 0 ? r + lines.period : r, kLineForms[f].x == 2 ? 1 : 0};
    }
    // Every value of L on a line: one marked pixel repeats.
    const bool everywhere = lines.period <= int64_t(run.scale) + 1;
    set.repeats = everywhere || lines.period <= kBlock;
    if (!set.repeats) return;
    set.length = everywhere ? 1 : int32_t(lines.period);
    set.offset = 0;
    if (everywhere) set.marks[0] = 1;
    else MarkWalks(set, run, lines.period, 0, set.length);
    for (int32_t i = set.length; i < set.length + kBlock; ++i) set.marks[i] = set.marks[i - set.length];
}

// The set's marks of the count pixels from start, the blocks taken in order.
static const uint8_t* BlockMarks(SetMarks& set, const LinePatternRun& run,
                                 const LineSetRun& lines, int32_t start, int32_t count) {
    if (!set.drawn) return NoMarks;
    if (!set.repeats) {
        MarkWalks(set, run, lines.period, start, start + count);
        return set.marks;
    }
    const uint8_t* marks = set.marks + set.offset;
    set.offset = (set.offset + count) % set.length;
    return marks;
}

// Sixteen bytes (of three channels) after the method; LineMethodByte's rule.
ORMEL_VECTOR_FORM("ssse3")
static inline __m128i MethodBytes(int32_t method, __m128i v, __m128i paint) {
    const __m128i ones = _mm_set1_epi8(-1);
    switch (method) {
        case kLineDarken: return _mm_and_si128(_mm_srli_epi16(v, 1), _mm_set1_epi8(0x7F));
        // v + (255 - v) / 2 is 255 less half of 255 - v, rounded up.
        case kLineLighten: return _mm_xor_si128(_mm_avg_epu8(_mm_xor_si128(v, ones), _mm_setzero_si128()), ones);
        case kLineInvert: return _mm_xor_si128(v, ones);
        default: return paint;
    }
}

// The block's pixels sixteen at a time: each pixel's hit count spread over
// its three bytes, then the byte left, changed once or changed twice.
// Returns how many pixels it did.
ORMEL_VECTOR_FORM("ssse3")
static int32_t DrawBlockVector(const LinePatternRun& run, const uint8_t* onA, const uint8_t* onB,
                               int32_t count, uint8_t* pixels) {
    alignas(16) static const uint8_t kSpread[3][16] = {
        {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5},
        {5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10},
        {10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15},
    };
    __m128i spread[3], paint[3];
#pragma GCC unroll 16
    for (int32_t k = 0; k < 3; ++k) {
        spread[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(kSpread[k]));
        alignas(16) uint8_t bytes[16];
#pragma GCC unroll 16
        for (int32_t j = 0; j < 16; ++j) bytes[j] = run.paint.bytes[(16 * k + j) % 3];
        paint[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
    }
    const __m128i zero = _mm_setzero_si128(), both = _mm_set1_epi8(3);
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(onA + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(onB + i));
        const __m128i hits = _mm_or_si128(a, _mm_add_epi8(b, b));
#pragma GCC unroll 16
        for (int32_t k = 0; k < 3; ++k) {
            __m128i* at = reinterpret_cast<__m128i*>(pixels + 3 * i + 16 * k);
            const __m128i v = _mm_loadu_si128(at);
            const __m128i h = _mm_shuffle_epi8(hits, spread[k]);
            const __m128i once = MethodBytes(run.method, v, paint[k]);
            const __m128i twice = MethodBytes(run.method, once, paint[k]);
            const __m128i left = _mm_cmpeq_epi8(h, zero), crossed = _mm_cmpeq_epi8(h, both);
            const __m128i changed = _mm_or_si128(_mm_and_si128(crossed, twice), _mm_andnot_si128(crossed, once));
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(left, v), _mm_andnot_si128(left, changed)));
        }
    }
    return i;
}

void LinePatternRow(const LinePatternRun& run, int32_t y, int32_t width, uint8_t* pixels) {
    LinePatternRowFrom(run, 0, y, width, pixels);
}

void LinePatternRowFrom(const LinePatternRun& run, int32_t x, int32_t y, int32_t width, uint8_t* pixels) {
    SetMarks a, b;
    StartSetMarks(a, run, run.sets[0], x, y);
    StartSetMarks(b, run, run.sets[1], x, y);
    for (int32_t start = 0; start < width; start += kBlock) {
        const int32_t count = width - start > kBlock ? kBlock : width - start;
        const uint8_t* onA = BlockMarks(a, run, run.sets[0], start, count);
        const uint8_t* onB = BlockMarks(b, run, run.sets[1], start, count);
        const int32_t done = run.vector ? DrawBlockVector(run, onA, onB, count, pixels + 3 * start) : 0;
        uint8_t* pixel = pixels + 3 * (start + done);
        for (int32_t i = done; i < count; ++i, pixel += 3) {
            const uint8_t(*bytes)[256] = run.bytes[onA[i] | onB[i] << 1];
            pixel[0] = bytes[0][pixel[0]];
            pixel[1] = bytes[1][pixel[1]];
            pixel[2] = bytes[2][pixel[2]];
        }
    }
}
