// What the host sees while a neighbourhood filter runs on the padded image
// driver: every row read first, then progress, putRow and the Escape poll
// row by row; the block's layout and margins as the row step finds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "filters/neighbourhood/dim/dim.h"
#include "filters/neighbourhood/softly/softly.h"
#include "frame/padded_driver.h"
#include "tests/frame/plugin_fixture.h"
#include "tests/support/recording_host.h"

namespace {

// What the test's row step is told and what it saw.
struct StepProbe {
    int32_t margin = 1;
    int32_t workBytesPerColumn = 0;
    // Checks the row step makes on the block, once per row.
    void (*inspect)(const PaddedImage& image, int32_t row, const uint8_t* output, void* work) = nullptr;
    std::vector<void*> works;
};

StepProbe* Probe;
RecordingHost* Host;

std::string Call(const char* name, int32_t row, int32_t first, int32_t last, int32_t minusOne) {
    return std::string(name) + " " + std::to_string(row) + " " + std::to_string(first) + " " +
           std::to_string(last) + " " + std::to_string(minusOne);
}

int32_t Margin() { return Probe->margin; }

// Copies each source pixel, each channel plus one, so that written rows show.
void MarkRow(const PaddedImage& image, int32_t row, uint8_t* output, void* work) {
    Host->Note("step", row);
    Probe->works.push_back(work);
    if (Probe->inspect) Probe->inspect(image, row, output, work);
    for (int32_t x = 0; x < image.width; ++x)
        for (int32_t c = 0; c < 3; ++c) output[3 * x + c] = uint8_t(PaddedPixel(image, x, row)[c] + 1);
}

// Pixel (x, y) of an image as the tests fill it: every byte differs nearby.
uint8_t Byte(int32_t x, int32_t y, int32_t c) { return uint8_t(7 * x + 61 * y + c * 3 + 1); }

class PaddedDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Probe = &run;
        Host = &host;
        standin::SetEscapeDownFromCall(0);
        blocksBefore = standin::LiveGlobalBlocks();
    }
    void TearDown() override {
        standin::SetGlobalAllocFailure(false);
        standin::SetGlobalLockFailure(false);
        standin::SetEscapeDownFromCall(0);
        EXPECT_EQ(standin::LiveGlobalBlocks(), blocksBefore);
    }

    int32_t Run(int32_t width, int32_t height) {
        if (width > 0 && width <= 4096 && height > 0) {
            std::vector<uint8_t> bytes;
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    for (int32_t c = 0; c < 3; ++c) bytes.push_back(Byte(x, y, c));
            host.SetImage(width, height, bytes);
        } else {
            host.UsePixels(nullptr, width, height);
        }
        const PaddedImageFilter filter = {Margin, run.workBytesPerColumn, MarkRow};
        return PaddedImageDriver(host.window, &host.extent, &host.putRow, &host.getRow, filter);
    }

    // The buffers handed to putRow, in order.
    std::vector<const void*> Outputs() const {
        std::vector<const void*> outputs;
        for (const HostCall& call : host.calls)
            if (call.kind == HostCallKind::kPutRow) outputs.push_back(call.buffer);
        return outputs;
    }

    StepProbe run;
    RecordingHost host;
    int blocksBefore = 0;
};

// All rows read, then row by row: progress when due, the step, putRow.
std::vector<std::string> Expected(int32_t width, int32_t height, int32_t writtenRows,
                                  const std::vector<std::pair<int, int>>& reports) {
    std::vector<std::string> events;
    for (int32_t row = 0; row < height; ++row) events.push_back(Call("getRow", row, 0, width - 1, -1));
    size_t next = 0;
    for (int32_t row = 0; row < writtenRows; ++row) {
        if (next < reports.size() && reports[next].first == row)
            events.push_back("progress 1024 3 " + std::to_string(reports[next++].second));
        events.push_back("step " + std::to_string(row));
        events.push_back(Call("putRow", row, 0, width - 1, -1) + " polls " + std::to_string(row));
    }
    events.push_back("progress 1024 0 0");
    return events;
}

TEST_F(PaddedDriverTest, ReadsEveryRowFirstThenWritesRowByRowWithProgress) {
    struct Case {
        int32_t height;
        std::vector<std::pair<int, int>> reports;
    };
    const Case cases[] = {
        {1, {{0, 0}}}, {5, {{0, 0}}}, {6, {{0, 0}, {5, 83}}}, {7, {{0, 0}, {5, 71}}},
    };
    for (const Case& c : cases) {
        standin::SetEscapeDownFromCall(0);
        EXPECT_EQ(Run(3, c.height), 1);
        EXPECT_EQ(host.Log(), Expected(3, c.height, c.height, c.reports)) << "height " << c.height;
        // Every row is written from the one output row and back to the host marked.
        const std::vector<const void*> outputs = Outputs();
        EXPECT_EQ(std::count(outputs.begin(), outputs.end(), outputs[0]), c.height);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < 3; ++x)
                for (int32_t c2 = 0; c2 < 3; ++c2)
                    EXPECT_EQ(host.Row(y)[3 * x + c2], uint8_t(Byte(x, y, c2) + 1));
    }
}

// The one-pixel image with a margin of 1: stride 9, 4 x 9 + 100 = 136 bytes,
// a moveable zero-filled block locked for the run, and all eight neighbours
// copies of the pixel.
TEST_F(PaddedDriverTest, OnePixelBlockOf136BytesWithEightCopiesAround) {
    run.inspect = [](const PaddedImage& image, int32_t, const uint8_t* output, void* work) {
        EXPECT_EQ(image.stride, 9);
        EXPECT_EQ(output, image.origin - 9 - 9 - 3);
        EXPECT_EQ(work, nullptr);
        const std::vector<standin::GlobalBlock> blocks = standin::LiveGlobalBlockList();
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(blocks.back().bytes, 136u);
        EXPECT_EQ(blocks.back().flags, UINT(GMEM_MOVEABLE | GMEM_ZEROINIT));
        EXPECT_EQ(blocks.back().locks, 1);
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                EXPECT_EQ(std::memcmp(PaddedPixel(image, dx, dy), image.origin, 3), 0) << dx << " " << dy;
    };
    EXPECT_EQ(Run(1, 1), 1);
    EXPECT_EQ(PaddedImageSize(1, 1, 1), 136);
}

// Every margin pixel is the image pixel nearest to it, corners included,
// for one column, one row and margins wider than the image; the 100 bytes
// behind the bottom margin stay zero.
TEST_F(PaddedDriverTest, EveryMarginPixelRepeatsTheNearestImagePixel) {
    struct Shape {
        int32_t width, height, margin;
    };
    const Shape shapes[] = {{1, 4, 3}, {5, 1, 3}, {4, 3, 5}, {6, 5, 1}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << " margin " << s.margin);
        run.margin = s.margin;
        run.inspect = [](const PaddedImage& image, int32_t row, const uint8_t*, void*) {
            if (row != 0) return;
            const int32_t m = image.margin;
            for (int32_t y = -m; y < image.height + m; ++y)
                for (int32_t x = -m; x < image.width + m; ++x)
                    for (int32_t c = 0; c < 3; ++c)
                        ASSERT_EQ(PaddedPixel(image, x, y)[c],
                                  Byte(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1), c))
                            << x << ", " << y;
            const uint8_t* spare = PaddedPixel(image, -m, image.height + m);
            for (int32_t i = 0; i < 100; ++i) ASSERT_EQ(spare[i], 0) << i;
            EXPECT_EQ(standin::LiveGlobalBlockList().back().bytes,
                      size_t((image.height + 2 * m + 1) * image.stride + 100));
        };
        EXPECT_EQ(Run(s.width, s.height), 1);
    }
}

TEST_F(PaddedDriverTest, WorkMemoryIsZeroFilledAndTheSameForEveryRow) {
    run.workBytesPerColumn = 12;
    run.inspect = [](const PaddedImage& image, int32_t row, const uint8_t*, void* work) {
        auto* bytes = static_cast<uint8_t*>(work);
        const std::vector<standin::GlobalBlock> blocks = standin::LiveGlobalBlockList();
        EXPECT_EQ(blocks.back().bytes, size_t(12 * image.width));
        // Left as the previous row left it.
        for (int32_t i = 0; i < 12 * image.width; ++i) ASSERT_EQ(bytes[i], uint8_t(row)) << i;
        std::memset(bytes, row + 1, size_t(12 * image.width));
    };
    EXPECT_EQ(Run(5, 3), 1);
    ASSERT_EQ(run.works.size(), 3u);
    EXPECT_NE(run.works[0], nullptr);
    EXPECT_EQ(std::count(run.works.begin(), run.works.end(), run.works[0]), 3);
}

// The poll follows each putRow; once it reports the key, no further row is
// computed or written, and the run still ends as usual.
TEST_F(PaddedDriverTest, EscapeLeavesTheFilterPassAfterTheRowJustWritten) {
    for (int32_t downFrom : {1, 3, 7}) {
        standin::SetEscapeDownFromCall(downFrom);
        EXPECT_EQ(Run(2, 7), 1);
        EXPECT_EQ(host.Log(), Expected(2, 7, downFrom, {{0, 0}, {5, 71}})) << downFrom;
        EXPECT_EQ(standin::EscapePolls(), downFrom);
        for (int32_t y = 0; y < 7; ++y)
            EXPECT_EQ(host.Row(y)[0], uint8_t(Byte(0, y, 0) + (y < downFrom ? 1 : 0))) << y;
    }
}

// No block, no work memory, or a block that does not lock: result 0, nothing
// read, no message, nothing left allocated.
TEST_F(PaddedDriverTest, NoMemoryMeansResultZeroAndNothingSeen) {
    run.workBytesPerColumn = 8;
    const std::function<void()> failures[] = {
        [] { standin::SetGlobalAllocFailure(true); },
        [] { standin::FailGlobalAllocAfter(1); },
        [] { standin::SetGlobalLockFailure(true); },
    };
    for (const auto& fail : failures) {
        fail();
        EXPECT_EQ(Run(4, 6), 0);
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(standin::LiveGlobalBlocks(), blocksBefore);
        standin::SetGlobalAllocFailure(false);
        standin::SetGlobalLockFailure(false);
    }
}

TEST_F(PaddedDriverTest, BlocksThatCannotBeSizedAreRefused) {
    // Exact bytes, and the first sizes past the largest address difference.
    const auto exact = [](int64_t width, int64_t height, int64_t margin) {
        return (__int128(height) + 2 * margin + 1) * ((width + 2 * margin) * 3) + 100;
    };
    EXPECT_EQ(PaddedImageSize(0, 0, 0), 100);
    EXPECT_EQ(PaddedImageSize(7, 3, 15), exact(7, 3, 15));
    const int64_t tallest = int64_t((PTRDIFF_MAX - 100) / (__int128(INT_MAX) * 3)) - 1;
    if (tallest <= INT_MAX) {
        EXPECT_EQ(PaddedImageSize(INT_MAX, int32_t(tallest), 0), exact(INT_MAX, tallest, 0));
        EXPECT_EQ(PaddedImageSize(INT_MAX, int32_t(tallest + 1), 0), -1);
    }
    for (const std::array<int32_t, 3>& a : {std::array<int32_t, 3>{INT_MAX, INT_MAX, 1},
                                            {1, 1, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX},
                                            {-1, 1, 1}, {1, -1, 1}, {1, 1, -1}, {INT_MIN, 1, 1}})
        EXPECT_EQ(PaddedImageSize(a[0], a[1], a[2]), -1) << a[0] << " " << a[1] << " " << a[2];

    struct Case {
        int32_t width, height, margin;
    };
    const Case refused[] = {{INT_MAX, INT_MAX, 1}, {2, 2, -1}, {-1, 3, 1}, {1, 1, INT_MAX}};
    for (const Case& c : refused) {
        run.margin = c.margin;
        EXPECT_EQ(Run(c.width, c.height), 0) << c.width << " " << c.height << " " << c.margin;
        EXPECT_TRUE(host.calls.empty());
    }
}

// As the row driver: no rows, only the closing message; no columns, rows of
// no pixels.
TEST_F(PaddedDriverTest, EmptyImages) {
    for (int32_t height : {0, -1, INT_MIN}) {
        EXPECT_EQ(Run(4, height), 1);
        EXPECT_EQ(host.Log(), std::vector<std::string>{"progress 1024 0 0"}) << height;
    }
    run.workBytesPerColumn = 72;
    EXPECT_EQ(Run(0, 2), 1);
    EXPECT_EQ(host.Log(), Expected(0, 2, 2, {{0, 0}}));
    EXPECT_EQ(run.works, (std::vector<void*>{nullptr, nullptr}));
}

// Dim and Softly through their FilterProc: the record's range, mended below 1,
// refused when the star cannot be summed, run beyond the dialog's maximum.
class StarFilterProc : public PluginFixture {};

TEST_F(StarFilterProc, RunsTheRecordsStarOverTheWholeImage) {
    struct Case {
        const char* path;
        const char* file;
        int64_t range;
        int32_t runRange;  // 0: refused
        bool larger;
    };
    const Case cases[] = {
        {ORMEL_09_PATH, "ormel_09.dat", 2, 2, false},
        {ORMEL_09_PATH, "ormel_09.dat", 0, 1, false},
        {ORMEL_09_PATH, "ormel_09.dat", INT_MIN, 1, false},
        {ORMEL_08_PATH, "ormel_08.dat", 3, 3, true},
        {ORMEL_08_PATH, "ormel_08.dat", 40, 40, true},
        // Found by fuzz_filter: a star that can be summed whose block (some
        // 25 TB) no process could have.
        {ORMEL_08_PATH, "ormel_08.dat", 0x000B0008, 0, true},
        {ORMEL_08_PATH, "ormel_08.dat", kLargestStarRange + 1, 0, true},
        {ORMEL_08_PATH, "ormel_08.dat", INT_MAX, 0, true},
    };
    constexpr int32_t kWidth = 6, kHeight = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " range " << c.range);
        const PluginExports plugin = Load(c.path);
        WriteFile(dir / c.file, Words({c.range, 1, 1, 1}));
        std::vector<uint8_t> before;
        for (int32_t i = 0; i < kWidth * kHeight * 3; ++i) before.push_back(uint8_t(i * 37 % 251));
        RecordingHost host;
        host.SetImage(kWidth, kHeight, before);
        const int32_t result = host.Run(plugin.proc, settingsDir.c_str());
        if (c.runRange == 0) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(host.calls.empty());
            continue;
        }
        EXPECT_EQ(result, 1);
        const StarRun run = StarRunFor(c.runRange, c.larger, false, false, false);
        std::vector<std::array<uint8_t, 3>> pixels;
        for (int32_t i = 0; i < kWidth * kHeight; ++i)
            pixels.push_back({before[3 * i], before[3 * i + 1], before[3 * i + 2]});
        // The expected bytes from the direct form on a padding of their own.
        const int32_t m = run.margin;
        const ptrdiff_t stride = (kWidth + 2 * m) * 3;
        std::vector<uint8_t> padded(size_t((kHeight + 2 * m) * stride));
        const PaddedImage view = {padded.data() + m * stride + 3 * m, stride, kWidth, kHeight, m};
        for (int32_t y = -m; y < kHeight + m; ++y)
            for (int32_t x = -m; x < kWidth + m; ++x)
                std::memcpy(PaddedPixel(view, x, y),
                            pixels[size_t(std::clamp(y, 0, kHeight - 1) * kWidth + std::clamp(x, 0, kWidth - 1))].data(), 3);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint8_t expected[3];
                StarPixel(run, PaddedPixel(view, x, y), stride, expected);
                EXPECT_EQ(std::memcmp(host.Row(y) + x * 3, expected, 3), 0) << x << ", " << y;
            }
    }
}

}  // namespace
