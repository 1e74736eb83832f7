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

// A pure colour's channel toward white by the saturation, then toward black
// by the maximum.
static int32_t Shade(int32_t u, int32_t saturation, int32_t maximum) {
    u += (255 - u) * (255 - saturation) / 255;
    return u * maximum / 255;
}

Rgb ColorFromHue(int32_t hue, int32_t saturation, int32_t maximum) {
    Rgb c;
    if (hue <= 6000) {
        c = {255, hue * 255 / 6000, 0};
    } else if (hue <= 12000) {
        c = {(12000 - hue) * 255 / 6000, 255, 0};
    } else if (hue <= 18000) {
        c = {0, 255, (hue - 12000) * 255 / 6000};
    } else if (hue <= 24000) {
        c = {0, (24000 - hue) * 255 / 6000, 255};
    } else if (hue <= 30000) {
        c = {(hue - 24000) * 255 / 6000, 0, 255};
    } else {
        c = {255, 0, (36000 - hue) * 255 / 6000};
    }
    return {Shade(c.r, saturation, maximum), Shade(c.g, saturation, maximum),
            Shade(c.b, saturation, maximum)};
}

int32_t TargetHue(uint32_t color) {
    return HueOfColor(int32_t(color & 0xFF), int32_t((color >> 8) & 0xFF),
                      int32_t((color >> 16) & 0xFF))
        .hue;
}

static uint8_t Mix(int32_t old, int32_t rebuilt, int32_t level) {
    return uint8_t(old + (rebuilt - old) * level / 255);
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
    run.level = level < 0 ? 0 : level > 255 ? 255 : level;
    for (int32_t v = 0; v < 256; ++v)
        for (int32_t range = 0; range < 256; ++range)
            run.saturation[v][range] = uint8_t(range > v ? 0 : Saturation(v, range));
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t b = 0; b < 256; ++b)
            run.hueShare[a][b] = uint16_t(a + b == 0 ? 0 : HueShare(a, b));
    const int32_t targetHue = TargetHue(targetColor);
    for (int32_t hue = 0; hue < kHueFullTurn; ++hue)
        run.newHue[hue] = uint16_t(NewHue(hue, targetHue, hueMode));
}

void HueColorRow(const HueColorRun& run, int32_t width, uint8_t* pixels) {
    for (int32_t x = 0; x < width; ++x, pixels += 3) {
        const int32_t b = pixels[0], g = pixels[1], r = pixels[2];
        const int32_t v = Largest(r, g, b);
        const int32_t m = Smallest(r, g, b);
        const int32_t hue = HueOfExcess(r - m, g - m, b - m, [&run](int32_t first, int32_t second) {
            return int32_t(run.hueShare[first][second]);
        });
        const Rgb c = ColorFromHue(run.newHue[hue], run.saturation[v][v - m], v);
        pixels[0] = Mix(b, c.b, run.level);
        pixels[1] = Mix(g, c.g, run.level);
        pixels[2] = Mix(r, c.r, run.level);
    }
}
