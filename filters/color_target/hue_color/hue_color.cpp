#include "filters/color_target/hue_color/hue_color.h"

#include "filters/color_target/channels.h"

// The saturation of a colour whose largest channel is v and whose channels
// span range.
static int32_t Saturation(int32_t v, int32_t range) { return v == 0 ? 0 : range * 255 / v; }

// a * 12000 / (a + b): the share of the two excess channels a and b.
static int32_t HueShare(int32_t a, int32_t b) { return a * 12000 / (a + b); }

// The hue from each channel's excess over the smallest (at least one is 0):
// the share of the two others, spread over the third of the circle between
// their primaries; 0 for a grey. share(a, b) gives a * 12000 / (a + b).
template <typename Share>
static int32_t HueOfExcess(int32_t rx, int32_t gx, int32_t bx, Share share) {
    if (rx + gx + bx == 0) return 0;
    if (bx == 0) return share(gx, rx);
    if (rx == 0) return share(bx, gx) + 12000;
    return share(rx, bx) + 24000;
}

HueAnalysis HueOfColor(int32_t r, int32_t g, int32_t b) {
    const int32_t v = Largest(r, g, b);
    const int32_t m = Smallest(r, g, b);
    return {HueOfExcess(r - m, g - m, b - m, HueShare), Saturation(v, v - m), v};
}

static int32_t HueStep(int32_t x) { return x * (kHueHalfTurn - x) / kHueHalfTurn; }

int32_t TranslateHue(int32_t hue, int32_t target) {
    if (target >= hue) {
        const int32_t d = target - hue;
        if (d <= kHueHalfTurn) return hue + HueStep(d);
        const int32_t e = kHueFullTurn - d;
        const int32_t moved = hue - HueStep(e);
        return moved < 0 ? moved + kHueFullTurn : moved;
    }
    const int32_t d = hue - target;
    if (d < kHueHalfTurn) return hue - HueStep(d);
    const int32_t e = kHueFullTurn - d;
    const int32_t moved = hue + HueStep(e);
    return moved > kHueFullTurn ? moved - kHueFullTurn : moved;
}

// The fully saturated, fully bright colour of a hue.
static Rgb PureColor(int32_t hue) {
    if (hue <= 6000) return {255, hue * 255 / 6000, 0};
    if (hue <= 12000) return {(12000 - hue) * 255 / 6000, 255, 0};
    if (hue <= 18000) return {0, 255, (hue - 12000) * 255 / 6000};
    if (hue <= 24000) return {0, (24000 - hue) * 255 / 6000, 255};
    if (hue <= 30000) return {(hue - 24000) * 255 / 6000, 0, 255};
    return {255, 0, (36000 - hue) * 255 / 6000};
}

// A pure colour's channel toward white by the saturation, then toward black
// by the maximum.
static int32_t TowardWhite(int32_t u, int32_t saturation) { return u + (255 - u) * (255 - saturation) / 255; }
static int32_t TowardBlack(int32_t u, int32_t maximum) { return u * maximum / 255; }

static int32_t Shade(int32_t u, int32_t saturation, int32_t maximum) {
    return TowardBlack(TowardWhite(u, saturation), maximum);
}

Rgb ColorFromHue(int32_t hue, int32_t saturation, int32_t maximum) {
    const Rgb c = PureColor(hue);
    return {Shade(c.r, saturation, maximum), Shade(c.g, saturation, maximum),
            Shade(c.b, saturation, maximum)};
}

int32_t TargetHue(uint32_t color) {
    return HueOfColor(int32_t(color & 0xFF), int32_t((color >> 8) & 0xFF),
                      int32_t((color >> 16) & 0xFF))
        .hue;
}

static int32_t MixedDifference(int32_t difference, int32_t level) { return difference * level / 255; }

static uint8_t Mix(int32_t old, int32_t rebuilt, int32_t level) {
    return uint8_t(old + MixedDifference(rebuilt - old, level));
}

static int32_t NewHue(int32_t hue, int32_t targetHue, int32_t hueMode) {
    if (hueMode == kHueTranslate) return TranslateHue(hue, targetHue);
    if (hueMode == kHueUnite) return targetHue;
    return hue;
}

void HueColorPixel(uint8_t* pixel, int32_t targetHue, int32_t hueMode, int32_t level) {
    const int32_t b = pixel[0], g = pixel[1], r = pixel[2];
    const HueAnalysis a = HueOfColor(r, g, b);
    const Rgb c = ColorFromHue(NewHue(a.hue, targetHue, hueMode), a.saturation, a.maximum);
    pixel[0] = Mix(b, c.b, level);
    pixel[1] = Mix(g, c.g, level);
    pixel[2] = Mix(r, c.r, level);
}

void PrepareHueColorRun(HueColorRun& run, uint32_t targetColor, int32_t hueMode, int32_t level) {
    const int32_t heldLevel = level < 0 ? 0 : level > 255 ? 255 : level;
    for (int32_t v = 0; v < 256; ++v)
        for (int32_t range = 0; range < 256; ++range)
            run.saturation[v][range] = uint8_t(range > v ? 0 : Saturation(v, range));
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t b = 0; b < 256; ++b)
            run.hueShare[a][b] = uint16_t(a + b == 0 ? 0 : HueShare(a, b));
    const int32_t targetHue = TargetHue(targetColor);
    for (int32_t hue = 0; hue < kHueFullTurn; ++hue) {
        const Rgb c = PureColor(NewHue(hue, targetHue, hueMode));
        run.pureColor[hue] = uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16;
    }
    for (int32_t i = 0; i < 256; ++i)
        for (int32_t u = 0; u < 256; ++u) {
            run.towardWhite[i][u] = uint8_t(TowardWhite(u, i));
            run.towardBlack[i][u] = uint8_t(TowardBlack(u, i));
        }
    run.fullLevel = heldLevel == 255;
    for (int32_t d = -255; d <= 255; ++d) run.mix[d + 255] = int16_t(MixedDifference(d, heldLevel));
}

// The hue of a pixel whose channels exceed their smallest by rx, gx and bx:
// HueOfExcess without branches, which a picture's noise would make hard to
// predict. A grey has no excess and takes the first case.
static int32_t HueByShares(const HueColorRun& run, int32_t rx, int32_t gx, int32_t bx) {
    const bool blueLeast = bx == 0, redLeast = !blueLeast && rx == 0;
    const int32_t first = blueLeast ? gx : redLeast ? bx : rx;
    const int32_t second = blueLeast ? rx : redLeast ? gx : bx;
    const int32_t start = blueLeast ? 0 : redLeast ? 12000 : 24000;
    return run.hueShare[first][second] + start;
}

// At the full level the mix gives the rebuilt colour itself, so that run
// leaves the mix out.
template <bool FullLevel>
static void RowAtLevel(const HueColorRun& run, int32_t width, uint8_t* pixels) {
    for (int32_t x = 0; x < width; ++x, pixels += 3) {
        const int32_t b = pixels[0], g = pixels[1], r = pixels[2];
        const int32_t v = Largest(r, g, b), m = Smallest(r, g, b);
        const uint32_t pure = run.pureColor[HueByShares(run, r - m, g - m, b - m)];
        const uint8_t* white = run.towardWhite[run.saturation[v][v - m]];
        const uint8_t* black = run.towardBlack[v];
        const int32_t cr = black[white[pure & 0xFF]], cg = black[white[pure >> 8 & 0xFF]],
                      cb = black[white[pure >> 16]];
        pixels[0] = uint8_t(FullLevel ? cb : b + run.mix[cb - b + 255]);
        pixels[1] = uint8_t(FullLevel ? cg : g + run.mix[cg - g + 255]);
        pixels[2] = uint8_t(FullLevel ? cr : r + run.mix[cr - r + 255]);
    }
}

void HueColorRow(const HueColorRun& run, int32_t width, uint8_t* pixels) {
    if (run.fullLevel) RowAtLevel<true>(run, width, pixels);
    else RowAtLevel<false>(run, width, pixels);
}
