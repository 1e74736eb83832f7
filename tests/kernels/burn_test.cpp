/*
 * Checks the burn filter from its divisors up to whole rows. The divisor tests pin the table for
 * each dialog level and the clamping of levels outside it, and fixed pixels then pin BurnPixel.
 * BurnPixel in turn is the reference for BurnRow, whose plain and vector forms must both give its
 * bytes exactly. A wrong divisor therefore shows up in the first tests before it spreads to the
 * later ones.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <memory>
#include <vector>

#include "filters/tone/burn/burn.h"

namespace {

using Pixel = std::array<int, 3>;  // blue, green, red as the row holds them

Pixel Burned(Pixel in, int32_t burnLevel) {
    uint8_t pixel[3] = {uint8_t(in[0]), uint8_t(in[1]), uint8_t(in[2])};
    BurnPixel(pixel, burnLevel);
    return {pixel[0], pixel[1], pixel[2]};
}

// Level 4 is neutral. Each level below it is a cold step, adding 255 to the blue divisor and
// taking 24 from the red; each level above is a warm step, taking 32 from blue and adding 255 to
// red. Level 6 has two warm steps: 255 - 64 = 191 and 384 + 510 = 894. Green stays at 255.
TEST(BurnDivisors, EveryLevelOfTheDialog) {
    const struct {
        int32_t level, cold, warm, blue, green, red;
    } rows[] = {
        {1, 3, 0, 1020, 255, 312}, {2, 2, 0, 765, 255, 336}, {3, 1, 0, 510, 255, 360},
        {4, 0, 0, 255, 255, 384},  {5, 0, 1, 223, 255, 639}, {6, 0, 2, 191, 255, 894},
        {7, 0, 3, 159, 255, 1149},
    };
    for (const auto& row : rows) {
        const BurnDivisors d = BurnDivisorsFor(row.level);
        EXPECT_EQ(d.coldSteps, row.cold) << row.level;
        EXPECT_EQ(d.warmSteps, row.warm) << row.level;
        EXPECT_EQ(d.divisor[0], row.blue) << row.level;
        EXPECT_EQ(d.divisor[1], row.green) << row.level;
        EXPECT_EQ(d.divisor[2], row.red) << row.level;
    }
}

// Levels from -11 to 11 keep the formula; beyond them a damaged record's
// level is held at the nearer end, where both divisors are still positive.
TEST(BurnDivisors, DamagedLevelsAreHeldWithinMinusElevenToEleven) {
    // These are the last usable ends: a 16th cold step would make the red divisor 384 - 384 = 0,
    // and an 8th warm step would make the blue one 255 - 256 = -1.
    const BurnDivisors coldest = BurnDivisorsFor(-11), warmest = BurnDivisorsFor(11);
    EXPECT_EQ(coldest.divisor[0], 255 + 255 * 15);
    EXPECT_EQ(coldest.divisor[2], 384 - 24 * 15);
    EXPECT_EQ(warmest.divisor[0], 255 - 32 * 7);
    EXPECT_EQ(warmest.divisor[2], 384 + 255 * 7);
    EXPECT_EQ(BurnDivisorsFor(0).divisor[0], 255 + 255 * 4);
    for (int32_t level : {-12, -1000, INT_MIN}) {
        const BurnDivisors d = BurnDivisorsFor(level);
        EXPECT_EQ(d.divisor[0], coldest.divisor[0]) << level;
        EXPECT_EQ(d.divisor[2], coldest.divisor[2]) << level;
    }
    for (int32_t level : {12, 1000, INT_MAX}) {
        const BurnDivisors d = BurnDivisorsFor(level);
        EXPECT_EQ(d.divisor[0], warmest.divisor[0]) << level;
        EXPECT_EQ(d.divisor[2], warmest.divisor[2]) << level;
    }
    for (int32_t level = kBurnLevelLowest; level <= kBurnLevelHighest; ++level) {
        const BurnDivisors d = BurnDivisorsFor(level);
        EXPECT_GT(d.divisor[0], 0) << level;
        EXPECT_GT(d.divisor[2], 0) << level;
    }
}

// The rows agree with a loss of (255 - mean) * (255 - the smaller of value and mean) / divisor,
// floored at 0. At level 4 grey 128 loses 127 * 127 / 255 = 63 in blue and green, and 127 * 127 /
// 384 = 42 in red.
TEST(BurnPixel, WorkedValues) {
    const struct {
        int32_t level;
        Pixel in, out;
    } cases[] = {
        {4, {128, 128, 128}, {65, 65, 86}},   {1, {128, 128, 128}, {113, 65, 77}},
        {7, {128, 128, 128}, {27, 65, 114}},  {4, {200, 100, 50}, {125, 16, 0}},
        {1, {200, 100, 50}, {182, 16, 0}},    {7, {200, 100, 50}, {79, 16, 26}},
        {4, {50, 100, 200}, {0, 16, 150}},    {1, {50, 100, 200}, {23, 16, 139}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Burned(c.in, c.level), c.out)
            << "level " << c.level << " in " << c.in[0] << "," << c.in[1] << "," << c.in[2];
    // White has nothing to lose and black must stop at 0 instead of wrapping round, whatever the
    // divisor.
    for (int32_t level : {INT_MIN, -11, 1, 4, 7, 11, INT_MAX}) {
        EXPECT_EQ(Burned({255, 255, 255}, level), (Pixel{255, 255, 255})) << level;
        EXPECT_EQ(Burned({0, 0, 0}, level), (Pixel{0, 0, 0})) << level;
    }
}

// A row of pixels that gives every channel position every value beside
// every mean it can have with that value: all the inputs of the run's tables.
std::vector<uint8_t> EveryMeanBesideEveryValue() {
    std::vector<uint8_t> row;
    for (int position = 0; position < 3; ++position) {
        for (int v = 0; v < 256; ++v) {
            for (int m = 0; m < 256; ++m) {
                // The three channels add up to exactly 3 * m, so the mean is m without rounding.
                // For v = 100 and m = 150 the rest is 350, split into 255 and 95; above 510 two
                // bytes could not hold it.
                const int rest = 3 * m - v;  // the other two channels' sum
                if (rest < 0 || rest > 510) continue;
                const int a = rest > 255 ? 255 : rest, b = rest - a;
                uint8_t pixel[3];
                pixel[position] = uint8_t(v);
                pixel[(position + 1) % 3] = uint8_t(a);
                pixel[(position + 2) % 3] = uint8_t(b);
                row.insert(row.end(), pixel, pixel + 3);
            }
        }
    }
    return row;
}

TEST(BurnRow, MatchesBurnPixelForEveryLevelInRangeAndDamaged) {
    const std::vector<uint8_t> source = EveryMeanBesideEveryValue();
    auto run = std::make_unique<BurnRun>();
    std::vector<int32_t> levels = {INT_MIN, -100, -12, 12, 100, INT_MAX};
    for (int32_t level = kBurnLevelLowest; level <= kBurnLevelHighest; ++level) levels.push_back(level);
    for (int32_t level : levels) {
        std::vector<uint8_t> expected = source;
        for (size_t i = 0; i < expected.size(); i += 3) BurnPixel(&expected[i], level);
        PrepareBurnRun(*run, level);
        // This has to come before the loop, which sets the flag by hand and would otherwise ask
        // for a form the machine may not have.
        ASSERT_TRUE(run->vector) << "the vector form should run on this machine";
        for (bool vector : {false, true}) {
            run->vector = vector;
            // BurnRow works in place, so each form starts from a fresh copy.
            std::vector<uint8_t> row = source;
            BurnRow(*run, int32_t(row.size() / 3), row.data());
            ASSERT_EQ(row, expected) << "level " << level << " vector " << vector;
        }
        // Burning never lightens a channel.
        for (size_t i = 0; i < expected.size(); ++i) ASSERT_LE(expected[i], source[i]) << "level " << level;
    }
}

}  // namespace
