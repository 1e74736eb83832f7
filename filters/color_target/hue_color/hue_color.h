// Hue->Color: gives every pixel the hue of a target colour, keeping its own
// saturation and brightness.
#pragma once

#include <stdint.h>

// Hue in hundredths of a degree: 0 red, 12000 green, 24000 blue.
constexpr int32_t kHueFullTurn = 36000;
constexpr int32_t kHueHalfTurn = 18000;

struct HueAnalysis {
    int32_t hue;         // 0..35999
    int32_t saturation;  // 0..255
    int32_t maximum;     // the largest channel, 0..255
};

struct Rgb {
    int32_t r;
    int32_t g;
    int32_t b;
};

enum HueMode : int32_t { kHueTranslate = 0, kHueUnite = 1 };

HueAnalysis HueOfColor(int32_t r, int32_t g, int32_t b);

// Moves hue toward target along the shorter way; 0..36000.
int32_t TranslateHue(int32_t hue, int32_t target);

Rgb ColorFromHue(int32_t hue, int32_t saturation, int32_t maximum);

// The hue of a COLORREF (0x00BBGGRR).
int32_t TargetHue(uint32_t color);

// Rewrites one row pixel (bytes blue, green, red) in place. level must lie in
// 0..255; any hueMode other than translate or unite keeps the pixel's hue.
void HueColorPixel(uint8_t* pixel, int32_t targetHue, int32_t hueMode, int32_t level);

// What a run derives once, in one of two forms with the same bytes as
// HueColorPixel on every pixel. The plain form looks its rows up: the
// saturation and hue shares of every channel pair, the pure colour of every
// hue's new hue, both steps of the shading and the mix of every difference.
// The vector form (AVX2) works thirty-two pixels out at a time: it looks up
// what the new hue makes of each pixel's two excesses (uniting, it needs
// not), works the saturation out by long division in byte lanes and the
// shading by constants with a high multiply, and reads only the first five
// fields and newHueOfExcesses.
struct HueColorRun {
    bool vector;
    bool fullLevel;      // level 255: the rebuilt colour itself
    int32_t hueMode;
    int32_t targetHue;
    int32_t level;       // held within 0..255
    // The plain form's tables, filled only for it.
    uint8_t saturation[256][256];   // [v][v - m] = (v - m) * 255 / v
    uint16_t hueShare[256][256];    // [a][b] = a * 12000 / (a + b)
    uint32_t pureColor[kHueFullTurn];  // r | g << 8 | b << 16 of the new hue by the run's mode and target
    uint8_t towardWhite[256][256];  // [saturation][u] = u + (255 - u) * (255 - saturation) / 255
    uint8_t towardBlack[256][256];  // [maximum][u] = u * maximum / 255
    int16_t mix[511];               // [rebuilt - old + 255] = (rebuilt - old) * level / 255
    // The vector form's: [third][first][second] = the sector of the new hue
    // of the hue the two excesses give in that third of the turn, << 8, and
    // its pure value (see the vector form).
    uint16_t newHueOfExcesses[3][256][256];
};

// vector chooses the vector form, which only a processor with AVX2 runs
// (ProcessorFeaturesNow). A level outside 0..255
// (only a damaged record holds one) is held at the nearer end, so the mix
// neither overflows nor leaves the byte range.
void PrepareHueColorRun(HueColorRun& run, bool vector, uint32_t targetColor, int32_t hueMode, int32_t level);
void HueColorRow(const HueColorRun& run, int32_t width, uint8_t* pixels);
