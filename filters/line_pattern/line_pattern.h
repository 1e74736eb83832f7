// Line Pattern: up to two sets of parallel lines (A and B) in four families,
// drawn over the image by darkening, lightening, inverting or painting the
// pixels on them.
#pragma once

#include <stdint.h>

enum LineMethod : int32_t {
    kLineDarken = 0,   // "Black"
    kLineLighten = 1,  // "White"
    kLineInvert = 2,   // "Reverse"
    kLinePaint = 3,    // "Color"
};

constexpr int32_t kLineFamilies = 4;

// A family's form L = form.x * x + form.y * y, in the order the families are
// tested: "30 degrees" 2x + y, "60 degrees" 2x - y, "120 degrees" x + 2y,
// "150 degrees" x - 2y.
struct LineForm {
    int32_t x;
    int32_t y;
};
inline constexpr LineForm kLineForms[kLineFamilies] = {{2, 1}, {2, -1}, {1, 2}, {1, -2}};

// What the drawing reads from the record.
struct LinePatternOptions {
    int32_t spacingA;
    int32_t spacingB;
    int32_t scale;
    int32_t families[kLineFamilies];  // draw30, draw60, draw120, draw150: on when exactly 1
    int32_t method;
    uint32_t paintColor;  // COLORREF 0x00BBGGRR
};

// The paint colour in pixel order: blue, green, red.
struct PaintBytes {
    uint8_t bytes[3];
};
PaintBytes SplitPaintColor(uint32_t color);

// Whether a set of this spacing takes part: a spacing of 0 switches it off,
// and so does a negative spacing or a scale below 1, which only a damaged
// record holds and which would give no period.
bool LineSetOn(int32_t spacing, int32_t scale);

// Whether L lies on a line of period spacing x scale; spacing and scale are 1
// or more. Exact for every 32-bit spacing and scale.
bool OnLine(int64_t l, int32_t spacing, int32_t scale);

// One byte v after the method; any method above 3 leaves it.
int32_t LineMethodByte(int32_t method, int32_t v, int32_t paintByte);

// The direct rule on one row: for every pixel the set test of set A, then of
// set B, each from the pixel's current value.
void LinePatternRowDirect(const LinePatternOptions& options, int32_t y, int32_t width,
                          uint8_t* pixels);

// One set as a run uses it.
struct LineSetRun {
    bool on;
    int64_t period;  // spacing x scale
};

// What a run derives once: the sets, the families on, and the result of every
// byte for every hit count, so that a row needs neither a division per pixel
// nor the method's arithmetic.
struct LinePatternRun {
    LineSetRun sets[2];  // A, B
    int32_t scale;
    bool families[kLineFamilies];
    // [hits][channel][v]: hits bit 0 set A, bit 1 set B; 0 leaves the byte.
    uint8_t bytes[4][3][256];
    // The vector form (SSSE3) works the method out on sixteen pixels at a
    // time instead of looking the bytes up; chosen where the processor has
    // SSSE3 and the method is one of the four.
    bool vector;
    int32_t method;
    PaintBytes paint;
};

void PrepareLinePatternRun(LinePatternRun& run, const LinePatternOptions& options);

// The run's row: same bytes as LinePatternRowDirect.
void LinePatternRow(const LinePatternRun& run, int32_t y, int32_t width, uint8_t* pixels);

// The width pixels of row y from column x on, for a program that works on a
// part of a row: the bytes of those columns of LinePatternRow's row.
void LinePatternRowFrom(const LinePatternRun& run, int32_t x, int32_t y, int32_t width, uint8_t* pixels);
