// The star filters' kernels: worked values of Dim and Softly, the range
// mend, the exact division, and the row form against the direct form.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <random>
#include <vector>

#include "filters/neighbourhood/dim/dim.h"
#include "filters/neighbourhood/softly/softly.h"

namespace {

using Pixel = std::array<uint8_t, 3>;  // blue, green, red

// An image with its margins, each margin pixel a copy of the nearest image
// pixel, laid out as the padded image driver lays it out.
struct Padded {
    Padded(int32_t width, int32_t height, int32_t margin, const std::vector<Pixel>& pixels)
        : stride((width + 2 * margin) * 3),
          block(size_t((height + 2 * margin + 1) * stride + 100), 0xEE) {
        view = {block.data() + stride + margin * stride + 3 * margin, stride, width, height, margin};
        for (int32_t y = -margin; y < height + margin; ++y)
            for (int32_t x = -margin; x < width + margin; ++x) {
                const Pixel& p = pixels[size_t(std::clamp(y, 0, height - 1) * width +
                                               std::clamp(x, 0, width - 1))];
                std::copy(p.begin(), p.end(), PaddedPixel(view, x, y));
            }
    }
    ptrdiff_t stride;
    std::vector<uint8_t> block;
    PaddedImage view;
};

std::vector<Pixel> Direct(const StarRun& run, const Padded& image) {
    std::vector<Pixel> out;
    for (int32_t y = 0; y < image.view.height; ++y)
        for (int32_t x = 0; x < image.view.width; ++x) {
            Pixel o;
            StarPixel(run, PaddedPixel(image.view, x, y), image.stride, o.data());
            out.push_back(o);
        }
    return out;
}

// The row form, each row written into a fresh row that must stay untouched
// past its width.
std::vector<Pixel> Rows(const StarRun& run, const Padded& image) {
    const size_t width = size_t(image.view.width);
    std::vector<uint8_t> work(width * kStarWorkBytesPerColumn, 0);
    std::vector<Pixel> out;
    for (int32_t y = 0; y < image.view.height; ++y) {
        std::vector<uint8_t> row(width * 3 + 6, 0xA5);
        StarRow(run, image.view, y, row.data(), work.data());
        for (size_t i = width * 3; i < row.size(); ++i) EXPECT_EQ(row[i], 0xA5) << "row " << y;
        for (size_t x = 0; x < width; ++x) out.push_back({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
    }
    return out;
}

StarSettings Settings(int32_t range, bool red, bool green, bool blue) {
    return {range, red, green, blue};
}

constexpr Pixel kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{0, 0, 255};

// A size x size image of `ground` with `lone` at its centre.
std::vector<Pixel> Lone(int32_t size, Pixel ground, Pixel lone) {
    std::vector<Pixel> pixels(size_t(size * size), ground);
    pixels[size_t(size * size / 2)] = lone;
    return pixels;
}

// Both forms give `expected`, pixel by pixel.
void ExpectBoth(const StarRun& run, int32_t width, int32_t height, const std::vector<Pixel>& in,
                const std::vector<Pixel>& expected) {
    const Padded image(width, height, run.margin, in);
    EXPECT_EQ(Direct(run, image), expected) << "direct form";
    EXPECT_EQ(Rows(run, image), expected) << "row form";
}

// A lone pixel on a ground at the centre of a size x size image: the pixels
// at the listed distances along the eight directions become `ring`, every
// other pixel but the centre stays `ground`.
std::vector<Pixel> Rings(int32_t size, Pixel ground, Pixel centre, Pixel ring,
                         std::vector<int32_t> distances) {
    std::vector<Pixel> pixels(size_t(size * size), ground);
    const int32_t c = size / 2;
    for (int32_t d : distances)
        for (int32_t dx : {-1, 0, 1})
            for (int32_t dy : {-1, 0, 1})
                if (dx || dy) pixels[size_t((c + dy * d) * size + c + dx * d)] = ring;
    pixels[size_t(c * size + c)] = centre;
    return pixels;
}

TEST(Dim, LonePixelsAndTheirRings) {
    // 8 x 255 / 9 = 226 at range 1; 16 x 255 / 17 = 240 at range 2, where
    // distance 2 is never sampled.
    ExpectBoth(DimRun(Settings(1, true, true, true)), 5, 5, Lone(5, kWhite, kBlack),
               Rings(5, kWhite, kBlack, {226, 226, 226}, {1}));
    ExpectBoth(DimRun(Settings(2, true, true, true)), 9, 9, Lone(9, kWhite, kBlack),
               Rings(9, kWhite, kBlack, {240, 240, 240}, {1, 3}));
    // Only "Red": red is kept, blue and green dimmed, so the neighbours turn pink.
    ExpectBoth(DimRun(Settings(1, true, false, false)), 5, 5, Lone(5, kWhite, kRed),
               Rings(5, kWhite, kRed, {226, 226, 255}, {1}));
}

TEST(Dim, FirstBlackColumnOnWhite) {
    // 6 x 255 / 9 = 170 in the second column, first and last rows too, whose
    // stars reach into the margin.
    std::vector<Pixel> in, expected;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            in.push_back(x == 0 ? kBlack : kWhite);
            expected.push_back(x == 0 ? kBlack : x == 1 ? Pixel{170, 170, 170} : kWhite);
        }
    ExpectBoth(DimRun(Settings(1, true, true, true)), 4, 4, in, expected);
}

// The eight check-box cases: which channels keep the value read.
TEST(Dim, ChannelRule) {
    struct Case {
        bool red, green, blue;
        std::array<bool, 3> kept;  // blue, green, red
    };
    const Case cases[] = {
        {false, false, false, {false, false, false}}, {true, false, false, {false, false, true}},
        {false, true, false, {false, true, false}},   {false, false, true, {true, false, false}},
        {true, true, false, {false, true, true}},     {true, false, true, {true, false, true}},
        {false, true, true, {true, true, false}},     {true, true, true, {false, false, false}},
    };
    // Each channel of the lone pixel (100) sits among darker ones, so a
    // dimmed channel falls and a kept one stays 100.
    const std::vector<Pixel> in = Lone(3, {10, 20, 30}, {100, 100, 100});
    for (const Case& c : cases) {
        const StarRun run = DimRun(Settings(1, c.red, c.green, c.blue));
        const Padded image(3, 3, run.margin, in);
        const Pixel centre = Direct(run, image)[4];
        const Pixel dimmed{(8 * 10 + 100) / 9, (8 * 20 + 100) / 9, (8 * 30 + 100) / 9};
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ(centre[channel], c.kept[channel] ? 100 : dimmed[channel])
                << c.red << c.green << c.blue << " channel " << channel;
        EXPECT_EQ(Rows(run, image), Direct(run, image));
    }
}

TEST(Softly, LonePixelsAndTheirRings) {
    // 255 / 9 = 28 at range 1; 255 / 25 = 10 at range 3, at distances 1, 3, 5.
    ExpectBoth(SoftlyRun(Settings(1, true, true, true)), 5, 5, Lone(5, kBlack, kWhite),
               Rings(5, kBlack, kWhite, {28, 28, 28}, {1}));
    ExpectBoth(SoftlyRun(Settings(3, true, true, true)), 11, 11, Lone(11, kBlack, kWhite),
               Rings(11, kBlack, kWhite, {10, 10, 10}, {1, 3, 5}));
    // Only "Red": the neighbours get red 28, blue and green stay 0.
    ExpectBoth(SoftlyRun(Settings(1, true, false, false)), 5, 5, Lone(5, kBlack, kRed),
               Rings(5, kBlack, kRed, {0, 0, 28}, {1}));
    // No box: every channel is kept.
    ExpectBoth(SoftlyRun(Settings(3, false, false, false)), 11, 11, Lone(11, kBlack, kWhite),
               Lone(11, kBlack, kWhite));
}

TEST(StarFilters, UniformImagesComeBackUnchangedToTheirCorners) {
    for (const Pixel ground : {kWhite, kBlack, Pixel{17, 200, 93}})
        for (int32_t range = 1; range <= 8; ++range)
            for (const StarRun& run : {DimRun(Settings(range, true, true, true)),
                                       SoftlyRun(Settings(range, true, true, true))}) {
                SCOPED_TRACE(testing::Message() << "range " << range << " larger " << run.larger);
                const std::vector<Pixel> in(5 * 3, ground);
                ExpectBoth(run, 5, 3, in, in);
            }
}

TEST(Dim, NoBoxDimsLikeAllThree) {
    std::mt19937 random(7);
    std::vector<Pixel> in(9 * 7);
    for (Pixel& p : in) p = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
    for (int32_t range = 1; range <= 6; ++range) {
        const StarRun none = DimRun(Settings(range, false, false, false));
        const StarRun all = DimRun(Settings(range, true, true, true));
        const Padded image(9, 7, none.margin, in);
        EXPECT_EQ(Direct(none, image), Direct(all, image)) << range;
        EXPECT_NE(Direct(none, image), in) << range;
    }
}

// A damaged record's range below 1 runs as 1; one too large for the star's
// 32-bit sums gives no margin, so the driver refuses the run.
TEST(StarRunFor, RangeMend) {
    struct Case {
        int32_t range, runRange, margin;
    };
    const Case cases[] = {
        {INT_MIN, 1, 1}, {-5, 1, 1}, {0, 1, 1}, {1, 1, 1}, {6, 6, 11}, {8, 8, 15}, {9, 9, 17},
        {kLargestStarRange, kLargestStarRange, 2 * kLargestStarRange - 1},
        {kLargestStarRange + 1, kLargestStarRange + 1, -1}, {INT_MAX, INT_MAX, -1},
    };
    for (const Case& c : cases) {
        const StarRun run = StarRunFor(c.range, false, false, false, false);
        EXPECT_EQ(run.range, c.runRange) << c.range;
        EXPECT_EQ(run.margin, c.margin) << c.range;
    }
    const StarRun mended = DimRun(Settings(0, true, true, true));
    const Padded image(5, 5, mended.margin, Lone(5, kWhite, kBlack));
    EXPECT_EQ(Direct(mended, image), Rings(5, kWhite, kBlack, {226, 226, 226}, {1}));
}

// The row form divides by 8n + 1 through a reciprocal: exact for every sum
// a star can have, up to the largest range.
TEST(StarRunFor, ReciprocalDividesEveryStarSumExactly) {
    for (int32_t n = 1; n <= 64; ++n) {
        const StarRun run = StarRunFor(n, false, false, false, false);
        const uint64_t d = uint64_t(8 * n + 1);
        for (uint64_t sum = 0; sum <= 255 * d; ++sum)
            ASSERT_EQ((sum * run.reciprocal) >> run.shift, sum / d) << "n " << n << " sum " << sum;
    }
    for (int32_t n : {1000, 65535, 1 << 19, kLargestStarRange}) {
        const StarRun run = StarRunFor(n, false, false, false, false);
        const uint64_t d = uint64_t(8 * n + 1);
        for (uint64_t q = 0; q <= 255; ++q)
            for (uint64_t sum : {q * d, q * d + d - 1, q * d + d / 2}) {
                if (sum > 255 * d) continue;
                ASSERT_EQ((sum * run.reciprocal) >> run.shift, q) << "n " << n << " sum " << sum;
            }
    }
}

// Random images of every small shape, for every range, against the direct
// form: one pixel, one column, one row, and sides around the margin.
TEST(StarRow, EqualsTheDirectFormOnEverySmallShape) {
    std::mt19937 random(2024);
    for (int32_t range = 1; range <= 9; ++range) {
        const int32_t m = 2 * range - 1;
        std::vector<int32_t> sides = {1, 2, 3, 4, m, m + 1, m + 2, 2 * m + 3};
        std::sort(sides.begin(), sides.end());
        sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
        for (int32_t width : sides)
            for (int32_t height : sides) {
                std::vector<Pixel> in(size_t(width * height));
                // Every second image of few values, so that ties between mean and value occur.
                const bool fewValues = (width + height) % 2 == 0;
                for (Pixel& p : in)
                    for (uint8_t& byte : p) byte = fewValues ? uint8_t(random() % 3 * 127) : uint8_t(random());
                const bool larger = random() % 2, keepBlue = random() % 2, keepGreen = random() % 2,
                           keepRed = random() % 2;
                const StarRun run = StarRunFor(range, larger, keepBlue, keepGreen, keepRed);
                const Padded image(width, height, run.margin, in);
                ASSERT_EQ(Rows(run, image), Direct(run, image))
                    << "range " << range << ", " << width << " x " << height;
            }
    }
}

TEST(StarRow, TheVectorFormRunsOnThisMachineUpToItsLargestRange) {
    EXPECT_TRUE(StarRunFor(1, false, false, false, false).vector);
    EXPECT_TRUE(StarRunFor(kLargestVectorStarRange, true, false, false, false).vector);
    EXPECT_FALSE(StarRunFor(kLargestVectorStarRange + 1, true, false, false, false).vector);
}

// Both forms against the direct one at widths around the vector form's
// sixteen samples and the room its running sums need, at the ranges of the
// dialogs and those around the vector form's largest; random images and
// ones of few values, where mean and value tie.
TEST(StarRow, EveryFormEqualsTheDirectFormAroundItsBlocks) {
    std::mt19937 random(77);
    for (int32_t range : {1, 2, 3, 5, 6, 8, 9, 31, 32, 33})
        for (int32_t width : {5, 6, 7, 11, 16, 17, 18, 19, 21, 22, 32, 33, 48, 101, 257})
            for (int32_t height : {1, 2, 3, 8}) {
                std::vector<Pixel> in(size_t(width * height));
                const bool fewValues = (width + height) % 2 == 0;
                for (Pixel& p : in)
                    for (uint8_t& byte : p) byte = fewValues ? uint8_t(random() % 3 * 127) : uint8_t(random());
                const bool larger = random() % 2;
                StarRun run = StarRunFor(range, larger, random() % 4 == 0, random() % 4 == 0, random() % 4 == 0);
                const Padded image(width, height, run.margin, in);
                const std::vector<Pixel> direct = Direct(run, image);
                for (const bool vector : {true, false}) {
                    run.vector = vector;
                    ASSERT_EQ(Rows(run, image), direct) << (vector ? "vector" : "plain") << " form, range "
                                                        << range << ", " << width << " x " << height;
                }
            }
}

}  // namespace
