#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <random>
#include <vector>

#include "filters/color_target/two_color/two_color.h"

namespace {

using Color = std::array<int, 3>;  // r, g, b

constexpr TwoColorPull kValueDefaults = {200, 200, 0x0000FFFF, 0x000000FF};
constexpr TwoColorPull kSaturationDefaults = {64, 64, 0x000080FF, 0x0080FFFF};

Color Apply(Color in, TwoColorMeasure measure, const TwoColorPull& pull) {
    uint8_t pixel[3] = {uint8_t(in[2]), uint8_t(in[1]), uint8_t(in[0])};
    TwoColorPixel(pixel, measure, pull);
    return {pixel[2], pixel[1], pixel[0]};
}

TEST(TwoColorMeasure, ValueAndSpread) {
    struct Case {
        Color in;
        int value, spread;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, 0},         {{255, 255, 255}, 255, 0}, {{128, 128, 128}, 128, 0},
        {{255, 0, 0}, 255, 255},   {{0, 255, 0}, 255, 255},   {{0, 0, 255}, 255, 255},
        {{255, 128, 40}, 255, 215}, {{100, 50, 50}, 100, 50},  {{3, 9, 5}, 9, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeasureOf(kMeasureValue, c.in[2], c.in[1], c.in[0]), c.value);
        EXPECT_EQ(MeasureOf(kMeasureSpread, c.in[2], c.in[1], c.in[0]), c.spread);
    }
}

TEST(TwoColorPixel, WorkedValues) {
    constexpr TwoColorPull kWhiteOverBlack = {255, 255, 0x00FFFFFF, 0x00000000};
    struct Case {
        const char* what;
        TwoColorMeasure measure;
        TwoColorPull pull;
        Color in, out;
    };
    const Case cases[] = {
        {"value defaults", kMeasureValue, kValueDefaults, {0, 0, 0}, {200, 0, 0}},
        {"value defaults", kMeasureValue, kValueDefaults, {255, 255, 255}, {255, 255, 55}},
        {"value defaults", kMeasureValue, kValueDefaults, {128, 128, 128}, {226, 128, 29}},
        {"value defaults", kMeasureValue, kValueDefaults, {255, 0, 0}, {255, 200, 0}},
        // m = 255 feels the high colour alone: blue 40 + (0 - 40) * 200 / 255.
        {"value defaults", kMeasureValue, kValueDefaults, {255, 128, 40}, {255, 227, 9}},
        {"saturation defaults", kMeasureSpread, kSaturationDefaults, {0, 0, 0}, {64, 64, 32}},
        // Blue 255 - 31: the pull of -31.87 truncates toward zero, not down.
        {"saturation defaults", kMeasureSpread, kSaturationDefaults, {255, 255, 255}, {255, 255, 224}},
        {"saturation defaults", kMeasureSpread, kSaturationDefaults, {128, 128, 128}, {159, 159, 128}},
        {"saturation defaults", kMeasureSpread, kSaturationDefaults, {255, 0, 0}, {255, 32, 0}},
        {"saturation defaults", kMeasureSpread, kSaturationDefaults, {100, 50, 50}, {138, 94, 63}},
        // m = 0 (every grey) feels the low colour alone; m = 255 the high one.
        {"saturation m 0", kMeasureSpread, {255, 255, 0x00FF0000, 0x000000FF}, {77, 77, 77}, {255, 0, 0}},
        {"saturation m 255", kMeasureSpread, {255, 255, 0x00FF0000, 0x000000FF}, {255, 0, 77}, {0, 0, 255}},
        {"value m 255", kMeasureValue, {255, 255, 0x00FF0000, 0x000000FF}, {255, 128, 40}, {0, 0, 255}},
        {"value m 0", kMeasureValue, {255, 255, 0x00FF0000, 0x000000FF}, {0, 0, 0}, {255, 0, 0}},
        // White high, black low, both at 255: the pulls on a grey cancel exactly.
        {"cancelling", kMeasureValue, kWhiteOverBlack, {1, 1, 1}, {1, 1, 1}},
        {"cancelling", kMeasureValue, kWhiteOverBlack, {128, 128, 128}, {128, 128, 128}},
        {"cancelling", kMeasureValue, kWhiteOverBlack, {254, 254, 254}, {254, 254, 254}},
        // The byte above the colour is no part of it.
        {"high byte", kMeasureValue, {200, 200, 0xFF00FFFF, 0xAB0000FF}, {0, 0, 0}, {200, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Apply(c.in, c.measure, c.pull), c.out)
            << c.what << ": " << c.in[0] << "," << c.in[1] << "," << c.in[2];
    }
}

TEST(TwoColorPixel, LevelsZeroLeaveEveryPixel) {
    for (TwoColorMeasure measure : {kMeasureValue, kMeasureSpread})
        for (uint32_t high : {0x00000000u, 0x00FFFFFFu, 0x00123456u})
            for (int r = 0; r < 256; r += 15)
                for (int g = 0; g < 256; g += 17)
                    for (int b = 0; b < 256; b += 5)
                        ASSERT_EQ(Apply({r, g, b}, measure, {0, 0, high, ~high}), (Color{r, g, b}));
}

// The two weights add up to at most 1, so for levels in 0..255 every channel
// stays in 0..255 without a clamp; the pulls are largest toward the extreme
// colours.
TEST(TwoColorChannel, StaysWithinTheByteRange) {
    for (int high : {0, 1, 128, 254, 255})
        for (int low : {0, 1, 128, 254, 255})
            for (int a : {0, 255})
                for (int b : {0, 255})
                    for (int m = 0; m < 256; ++m)
                        for (int p = 0; p < 256; ++p) {
                            const int v = TwoColorChannel(p, m, a, b, high, low);
                            ASSERT_TRUE(v >= 0 && v <= 255)
                                << p << " " << m << " " << a << " " << b << " " << high << " " << low;
                        }
}

// Every (channel, p, m) that a pixel can bring: channel c holds p and the two
// others make the measure m. The value of a pixel is never below one of its
// channels, so that measure reaches only m >= p; the spread reaches every pair.
std::vector<uint8_t> EveryChannelAndMeasure(TwoColorMeasure measure) {
    std::vector<uint8_t> row;
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 256; ++p)
            for (int m = 0; m < 256; ++m) {
                int first, second;
                if (measure == kMeasureValue) {
                    if (m < p) continue;
                    first = m, second = 0;
                } else {
                    first = std::min(p, 255 - m), second = first + m;
                }
                uint8_t pixel[3];
                pixel[c] = uint8_t(p);
                pixel[(c + 1) % 3] = uint8_t(first);
                pixel[(c + 2) % 3] = uint8_t(second);
                EXPECT_EQ(MeasureOf(measure, pixel[0], pixel[1], pixel[2]), m);
                row.insert(row.end(), pixel, pixel + 3);
            }
    return row;
}

int Held(int32_t level) { return std::clamp(level, 0, 255); }

// The table row gives the direct rule's bytes for every (channel, p, m) under
// random records, the extreme levels and colours, and damaged levels, which
// the run holds within 0..255.
TEST(TwoColorRow, MatchesDirectRuleForEveryChannelAndMeasure) {
    std::vector<TwoColorPull> pulls = {kValueDefaults, kSaturationDefaults};
    for (int32_t high : {0, 255})
        for (int32_t low : {0, 255})
            for (uint32_t a : {0x00000000u, 0x00FFFFFFu})
                for (uint32_t b : {0x00000000u, 0x00FFFFFFu}) pulls.push_back({high, low, a, b});
    for (int32_t damaged : {INT_MIN, -1, 256, 1000, INT_MAX}) {
        pulls.push_back({damaged, 200, 0x00FFFFFF, 0x00000000});
        pulls.push_back({200, damaged, 0x00FFFFFF, 0x00000000});
        pulls.push_back({damaged, damaged, 0x00000000, 0x00FFFFFF});
    }
    std::mt19937 random(20261222);
    for (int i = 0; i < 60; ++i)
        pulls.push_back({int32_t(random() % 256), int32_t(random() % 256), uint32_t(random()),
                         uint32_t(random())});

    auto run = std::make_unique<TwoColorRun>();
    for (TwoColorMeasure measure : {kMeasureValue, kMeasureSpread}) {
        const std::vector<uint8_t> source = EveryChannelAndMeasure(measure);
        for (const TwoColorPull& pull : pulls) {
            std::vector<uint8_t> expected = source;
            const TwoColorPull held = {Held(pull.highLevel), Held(pull.lowLevel), pull.highColor,
                                       pull.lowColor};
            for (size_t x = 0; x < expected.size(); x += 3) TwoColorPixel(&expected[x], measure, held);
            PrepareTwoColorRun(*run, measure, pull);
            ASSERT_TRUE(run->vector) << "the vector form should run on this machine";
            for (bool vector : {false, true}) {
                run->vector = vector;
                std::vector<uint8_t> row = source;
                TwoColorRow(*run, int32_t(row.size() / 3), row.data());
                ASSERT_EQ(row, expected) << "measure " << measure << " levels " << pull.highLevel << ", "
                                         << pull.lowLevel << " colours " << std::hex << pull.highColor
                                         << ", " << pull.lowColor << " vector " << vector;
            }
        }
    }
}

// Unheld, a level of 256 would carry black to 256 under white, stored as 0.
TEST(TwoColorRow, DamagedLevelsAreHeldAtTheNearerEnd) {
    struct Case {
        int32_t high, low;
        Color in, out;
    };
    const Case cases[] = {
        {256, 0, {0, 0, 255}, {255, 255, 255}},  // m = 255: all the way to white
        {INT_MAX, INT_MAX, {10, 10, 10}, {10, 10, 10}},  // the cancelling pair, no overflow
        {INT_MIN, INT_MIN, {10, 20, 30}, {10, 20, 30}},  // no pull
        {-1, 255, {100, 100, 100}, {40, 40, 40}},        // toward black alone
        {0, 300, {100, 100, 100}, {40, 40, 40}},         // 300 would give 29
    };
    auto run = std::make_unique<TwoColorRun>();
    for (const Case& c : cases) {
        PrepareTwoColorRun(*run, kMeasureValue, {c.high, c.low, 0x00FFFFFF, 0x00000000});
        uint8_t pixel[3] = {uint8_t(c.in[2]), uint8_t(c.in[1]), uint8_t(c.in[0])};
        TwoColorRow(*run, 1, pixel);
        EXPECT_EQ((Color{pixel[2], pixel[1], pixel[0]}), c.out) << c.high << " " << c.low;
    }
}

}  // namespace
