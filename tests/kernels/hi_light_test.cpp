/*
 * Checks the highlight filter against two references. ExactHiLight restates the formula in 64-bit
 * arithmetic and judges HiLightPixel, also at strengths far outside the dialog's 0 to 5.
 * HiLightPixel then judges HiLightRow in its plain and vector forms. The divisor tests come first,
 * because the handling of damaged strengths rests on how divisors are held positive and capped.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <memory>
#include <vector>

#include "filters/tone/hi_light/hi_light.h"

namespace {

using Pixel = std::array<int, 3>;  // blue, green, red as the row holds them

struct Strengths {
    int32_t red, green, blue;
};

// Pixels run blue, green, red but strengths are passed red, green, blue; naming the fields keeps
// the two orders from being mixed up.
Pixel Lifted(Pixel in, Strengths s) {
    uint8_t pixel[3] = {uint8_t(in[0]), uint8_t(in[1]), uint8_t(in[2])};
    HiLightPixel(pixel, s.red, s.green, s.blue);
    return {pixel[0], pixel[1], pixel[2]};
}

// The formula in exact arithmetic: wide enough that no strength overflows.
Pixel ExactHiLight(Pixel in, Strengths s) {
    // Each channel is lifted by its own strength, and the cross terms use the strength of the
    // channel they come from: red's excess lifts green, while blue's and green's lift red. For
    // {200, 100, 50} at strength 0 the mean is 116, and red gains 50 * 205 / 255 = 40 plus 84 *
    // 205 / 2048 = 8, giving 98.
    const int64_t c0 = in[0], c1 = in[1], c2 = in[2], m = (c0 + c1 + c2) / 3;
    const int64_t R = s.red, G = s.green, B = s.blue;
    const auto excess = [m](int64_t v) { return v > m ? v - m : 0; };
    const auto shortfall = [m](int64_t v) { return v < m ? m - v : 0; };
    // Valid up to strength 12 only; at 13 the divisor is 255 - 260 = -5, so stronger values are
    // compared with 12 instead.
    const auto base = [](int64_t v, int64_t p) { return v * (255 - v) / (255 - 20 * p); };
    const auto top = [](int64_t v) { return int(v > 255 ? 255 : v); };
    return {top(c0 + base(c0, B) + shortfall(c0) * (255 - c0) / (1024 - 80 * B)),
            top(c1 + base(c1, G) + excess(c2) * (255 - c1) / (1024 - 80 * R)),
            top(c2 + base(c2, R) + excess(c0) * (255 - c2) / (2048 - 160 * B) +
                excess(c1) * (255 - c2) / (1024 - 80 * G))};
}

// Each step of strength takes 20 from the base divisor, 80 from the extra and 160 from the
// half-weight one, which stays twice the extra. Strength 3 gives 195, 784 and 1568.
TEST(HiLightDivisors, EveryStrengthOfTheDialog) {
    const struct {
        int32_t strength, base, extra, halfExtra;
    } rows[] = {
        {0, 255, 1024, 2048}, {1, 235, 944, 1888}, {2, 215, 864, 1728},
        {3, 195, 784, 1568},  {4, 175, 704, 1408}, {5, 155, 624, 1248},
    };
    for (const auto& row : rows) {
        const HiLightDivisors d = HiLightDivisorsFor(row.strength);
        EXPECT_EQ(d.base, row.base) << row.strength;
        EXPECT_EQ(d.extra, row.extra) << row.strength;
        EXPECT_EQ(d.halfExtra, row.halfExtra) << row.strength;
    }
}

// A strength above 12 is held at 12, the last one with positive divisors; a
// very negative one selects divisors beyond any numerator, capped without overflow.
TEST(HiLightDivisors, DamagedStrengthsStayPositiveAndWithinThirtyTwoBits) {
    const HiLightDivisors strongest = HiLightDivisorsFor(12);
    EXPECT_EQ(strongest.base, 15);
    EXPECT_EQ(strongest.extra, 64);
    EXPECT_EQ(strongest.halfExtra, 128);
    for (int32_t strength : {13, 100, INT_MAX}) {
        const HiLightDivisors d = HiLightDivisorsFor(strength);
        EXPECT_EQ(d.base, strongest.base) << strength;
        EXPECT_EQ(d.extra, strongest.extra) << strength;
        EXPECT_EQ(d.halfExtra, strongest.halfExtra) << strength;
    }
    // Uncapped, 80 times this strength would not fit in 32 bits. The cap changes no pixel as long
    // as it exceeds every numerator, since the quotient is 0 either way.
    const HiLightDivisors weakest = HiLightDivisorsFor(INT_MIN);
    EXPECT_EQ(weakest.base, kHiLightDivisorCap);
    EXPECT_EQ(weakest.extra, kHiLightDivisorCap);
    EXPECT_EQ(weakest.halfExtra, kHiLightDivisorCap);
    EXPECT_EQ(HiLightDivisorsFor(-100).extra, 1024 + 8000);  // still below the cap
}

// Raising one strength on a grey changes that channel alone, as no channel differs from the mean:
// with red at 5, 64 gains 64 * 191 / 155 = 78 and becomes 142. At 5, 5, 5 a blue of 200 gains 70
// and is held at 255.
TEST(HiLightPixel, WorkedValues) {
    const struct {
        Strengths s;
        Pixel in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{0, 0, 0}, {255, 255, 255}, {255, 255, 255}},
        {{0, 0, 0}, {64, 64, 64}, {111, 111, 111}},
        {{0, 0, 0}, {128, 128, 128}, {191, 191, 191}},
        {{0, 0, 0}, {200, 100, 50}, {243, 160, 98}},
        {{0, 0, 0}, {50, 100, 200}, {103, 172, 243}},
        {{0, 0, 0}, {10, 20, 30}, {21, 40, 56}},
        {{5, 0, 0}, {64, 64, 64}, {111, 111, 142}},
        {{0, 0, 5}, {64, 64, 64}, {142, 111, 111}},
        {{5, 5, 5}, {128, 128, 128}, {232, 232, 232}},
        {{5, 5, 5}, {200, 100, 50}, {255, 200, 129}},
        {{1, 2, 3}, {50, 100, 200}, {119, 185, 246}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lifted(c.in, c.s), c.out) << c.s.red << "," << c.s.green << "," << c.s.blue
                                            << " in " << c.in[0] << "," << c.in[1] << "," << c.in[2];
}

// Pixels spread over the cube: every blue byte beside a grid of the others.
std::vector<uint8_t> PixelSpread(int stride) {
    // The strides used here, 1, 17 and 51, divide 255, so the grid reaches both 0 and 255.
    std::vector<uint8_t> row;
    for (int r = 0; r < 256; r += stride)
        for (int g = 0; g < 256; g += stride)
            for (int b = 0; b < 256; ++b) row.insert(row.end(), {uint8_t(b), uint8_t(g), uint8_t(r)});
    // These corners give the largest distance from the mean, 170, at any stride: {255, 0, 0} has
    // blue 170 above it and {0, 255, 255} has blue 170 below.
    for (Pixel p : {Pixel{255, 0, 0}, Pixel{0, 255, 0}, Pixel{0, 0, 255}, Pixel{0, 255, 255},
                    Pixel{255, 0, 255}, Pixel{255, 255, 0}})
        row.insert(row.end(), {uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])});
    return row;
}

// Damaged strengths, each held or capped: the pixel still gives the exact
// formula's bytes for everything from the most negative value up to 12, and
// 12's bytes above it.
TEST(HiLightPixel, DamagedStrengthsGiveTheExactFormula) {
    const std::vector<uint8_t> pixels = PixelSpread(51);
    // -529 and -258 make the extra and the half-weight divisors about the
    // largest numerator that a distance from the mean gives (170 x 255).
    const int32_t strengths[] = {INT_MIN, INT_MIN + 1, -1000000000, -529, -258, -100, -1, 6, 11, 12};
    for (int32_t red : strengths) {
        // Green takes fewer values to keep the number of combinations down to 400.
        for (int32_t green : {INT_MIN, -529, 0, 12}) {
            for (int32_t blue : strengths) {
                const Strengths s{red, green, blue};
                for (size_t i = 0; i < pixels.size(); i += 3) {
                    const Pixel in{pixels[i], pixels[i + 1], pixels[i + 2]};
                    ASSERT_EQ(Lifted(in, s), ExactHiLight(in, s))
                        << red << "," << green << "," << blue << " in " << in[0] << "," << in[1]
                        << "," << in[2];
                }
            }
        }
    }
    for (Pixel in : {Pixel{64, 64, 64}, Pixel{200, 100, 50}, Pixel{50, 100, 200}, Pixel{10, 20, 30}})
        for (int32_t above : {13, 1000, INT_MAX})
            EXPECT_EQ(Lifted(in, {above, above, above}), ExactHiLight(in, {12, 12, 12}));
}

TEST(HiLightRow, MatchesHiLightPixelForEveryStrengthInRangeAndDamaged) {
    auto run = std::make_unique<HiLightRun>();
    // A failed ASSERT leaves only this lambda, so the remaining strengths are still compared.
    const auto compare = [&run](const std::vector<uint8_t>& source, Strengths s) {
        std::vector<uint8_t> expected = source;
        for (size_t i = 0; i < expected.size(); i += 3)
            HiLightPixel(&expected[i], s.red, s.green, s.blue);
        PrepareHiLightRun(*run, s.red, s.green, s.blue);
        ASSERT_TRUE(run->vector) << "the vector form should run on this machine";
        // Both forms run from the same prepared state; only the flag changes between them.
        for (bool vector : {false, true}) {
            run->vector = vector;
            std::vector<uint8_t> row = source;
            HiLightRow(*run, int32_t(row.size() / 3), row.data());
            ASSERT_EQ(row, expected) << s.red << "," << s.green << "," << s.blue << " vector " << vector;
        }
    };
    compare(PixelSpread(1), {0, 0, 0});  // every pixel at the standard strengths
    const std::vector<uint8_t> spread = PixelSpread(17);
    for (int32_t red = 0; red <= 5; ++red)
        for (int32_t green = 0; green <= 5; ++green)
            for (int32_t blue = 0; blue <= 5; ++blue) compare(spread, {red, green, blue});
    // Each damaged value is tried in one channel at a time beside ordinary strengths, then in all
    // three, so a mix-up between channels cannot hide behind equal values.
    for (int32_t damaged : {INT_MIN, -529, -258, -1, 6, 12, 13, INT_MAX})
        for (Strengths s : {Strengths{damaged, 0, 5}, Strengths{5, damaged, 0},
                            Strengths{0, 5, damaged}, Strengths{damaged, damaged, damaged}})
            compare(spread, s);
}

}  // namespace
