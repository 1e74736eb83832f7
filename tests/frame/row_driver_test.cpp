// What the host sees while a row filter runs: progress, getRow, putRow, in order.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "filters/tone/color_characterize/characterize.h"
#include "frame/row_driver.h"
#include "roster/ormel_roster.h"
#include "tests/frame/plugin_exports.h"
#include "tests/support/recording_host.h"

namespace {

// Runs the plug-in's filter procedure against a recording host, whose call log and pixels the
// tests then compare. The module is loaded anew for each test, and a null procedure stops the test
// before its body; TearDown still runs then, hence its check of the module.
class RowDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = LoadPlugin(ORMEL_01_PATH);
        ASSERT_NE(plugin.proc, nullptr);
    }
    void TearDown() override {
        // The failure switch lives outside the fixture, so a test that ends early would otherwise
        // leave it on for later tests.
        standin::SetGlobalAllocFailure(false);
        if (plugin.module) FreeLibrary(plugin.module);
    }

    int32_t Run(int32_t width, int32_t height, uint8_t seed = 0) {
        // Only sizes that are cheap to allocate get real pixels. Zero, negative and huge sizes go
        // to the plug-in with a null image, so INT_MAX can be tried as a width.
        if (width > 0 && width <= 4096 && height > 0) {
            std::vector<uint8_t> bytes(size_t(width) * 3 * size_t(height));
            // The pattern wraps at 256 and differs between neighbouring rows and bytes: with seed
            // 9, byte 2 of row 1 is 9 + 31 + 14 = 54.
            for (int32_t y = 0; y < height; ++y)
                for (size_t i = 0; i < size_t(width) * 3; ++i)
                    bytes[size_t(y) * size_t(width) * 3 + i] = uint8_t(seed + y * 31 + i * 7);
            host.SetImage(width, height, bytes);
        } else {
            host.UsePixels(nullptr, width, height);
        }
        return host.Run(plugin.proc, "unused/");
    }

    // Whether every getRow and putRow was handed the same buffer.
    bool SameBuffer() const {
        // The first row call sets the buffer that later ones must match; a run without row calls
        // counts as true.
        const void* buffer = nullptr;
        for (const HostCall& call : host.calls) {
            if (call.kind != HostCallKind::kGetRow && call.kind != HostCallKind::kPutRow) continue;
            if (!buffer) buffer = call.buffer;
            if (call.buffer != buffer) return false;
        }
        return true;
    }

    PluginExports plugin;
    RecordingHost host;
};

// The events of a run, given which rows report progress and with what percent.
std::vector<std::string> Expected(int32_t width, int32_t height,
                                  const std::vector<std::pair<int, int>>& reports) {
    std::vector<std::string> events;
    size_t next = 0;
    // The last column is inclusive: width 4 gives " 0 3 -1", and width 0 gives " 0 -1 -1".
    const std::string columns = " 0 " + std::to_string(width - 1) + " -1";
    for (int row = 0; row < height; ++row) {
        // The reports must be sorted by row, since the index moves on only when its row is
        // reached.
        if (next < reports.size() && reports[next].first == row)
            events.push_back("progress 1024 3 " + std::to_string(reports[next++].second));
        events.push_back("getRow " + std::to_string(row) + columns);
        events.push_back("putRow " + std::to_string(row) + columns + " polls 0");
    }
    events.push_back("progress 1024 0 0");
    return events;
}

TEST_F(RowDriverTest, CallSequenceForSmallHeights) {
    struct Case {
        int height;
        std::vector<std::pair<int, int>> reports;
    };
    // The percent is row * 100 / height rounded down: row 5 of 6 gives 83, row 5 of 7 gives 71.
    const Case cases[] = {
        {1, {{0, 0}}},
        {5, {{0, 0}}},
        {6, {{0, 0}, {5, 83}}},
        {7, {{0, 0}, {5, 71}}},
    };
    // One host serves every case, so the comparison relies on each run starting with an empty log.
    for (const Case& c : cases) {
        EXPECT_EQ(Run(4, c.height), 1);
        EXPECT_EQ(host.Log(), Expected(4, c.height, c.reports)) << "height " << c.height;
    }
}

TEST_F(RowDriverTest, ProgressForTallImages) {
    struct Case {
        int height;
        std::vector<std::pair<int, int>> worked;  // row -> percent, a sample of the reports
        int lastRow, lastPercent;
    };
    const Case cases[] = {
        {200, {{0, 0}, {5, 2}, {10, 5}, {15, 7}}, 195, 97},
        {1000, {{0, 0}, {5, 0}, {10, 1}}, 995, 99},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(2, c.height), 1);
        std::vector<std::pair<int, int>> reports;
        // Starting at -1 makes a report that comes before any getRow count as row 0.
        int row = -1;
        for (const HostCall& call : host.calls) {
            if (call.kind == HostCallKind::kGetRow) row = call.row;
            if (call.kind == HostCallKind::kProgress && call.wParam == 3)
                reports.push_back({row + 1, int(call.lParam)});  // reported before its row is read
        }
        // One report for every started group of five rows: 200 rows give 40. The lines below index
        // into the list, so a wrong count ends the test here.
        ASSERT_EQ(reports.size(), size_t((c.height + 4) / 5)) << c.height;
        for (size_t i = 0; i < c.worked.size(); ++i) EXPECT_EQ(reports[i], c.worked[i]) << c.height;
        EXPECT_EQ(reports.back(), std::make_pair(c.lastRow, c.lastPercent));
        for (size_t i = 0; i < reports.size(); ++i) EXPECT_EQ(reports[i].first, int(i) * 5);
        EXPECT_EQ(host.Log().back(), "progress 1024 0 0");
        // Reports, two calls per row and the closing message leave no room for others: 40 + 400 +
        // 1 = 441 for 200 rows.
        EXPECT_EQ(host.calls.size(), reports.size() + 2 * size_t(c.height) + 1);
    }
}

TEST_F(RowDriverTest, RowsAreReadThroughGetRowTransformedAndWrittenThroughPutRow) {
    ASSERT_EQ(Run(3, 4, 9), 1);
    for (int y = 0; y < 4; ++y) {
        std::vector<uint8_t> row(9);
        for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(9 + y * 31 + i * 7);
        // The expected row is rebuilt from the pattern in Run and converted in place, one
        // three-byte pixel at a time.
        for (size_t x = 0; x < 3; ++x) CharacterizePixel(&row[3 * x], &row[3 * x]);
        EXPECT_EQ(host.RowBytes(y), row) << "row " << y;
    }
    EXPECT_TRUE(SameBuffer());
}

// The plug-in calls through the host's variables every time, never a copy.
TEST_F(RowDriverTest, CallbacksAreReadFromTheHostVariablesAtEveryCall) {
    // A lambda must capture nothing to convert to a plain function pointer, so the counter is
    // static; it is reset because it outlives a repeated run of the test.
    static int swappedCalls;
    swappedCalls = 0;
    const RowProc swapped = [](int32_t, int32_t, int32_t, void*, int32_t) -> int32_t {
        ++swappedCalls;
        return 0;
    };
    // Ten rows report 0 percent at row 0 and 50 at row 5, so the swap happens in the middle of the
    // run, just before row 5 is read.
    host.onCall = [&](const HostCall& call) {
        if (call.kind == HostCallKind::kProgress && call.wParam == 3 && call.lParam > 0)
            host.getRow = swapped;  // from row 5 on
    };
    ASSERT_EQ(Run(2, 10), 1);
    EXPECT_EQ(swappedCalls, 5);
    // The swapped function records nothing, so the log holds getRow for rows 0 to 4 only.
    int getRows = 0;
    for (const HostCall& call : host.calls) getRows += call.kind == HostCallKind::kGetRow;
    EXPECT_EQ(getRows, 5);
}

TEST_F(RowDriverTest, NoBufferMeansResultZeroAndNothingSeen) {
    // Compared with a count taken beforehand, not with zero, so blocks that are already live do
    // not matter.
    const int blocksBefore = standin::LiveGlobalBlocks();
    standin::SetGlobalAllocFailure(true);
    EXPECT_EQ(Run(4, 6), 0);
    // An empty log also shows that the buffer is obtained before the first progress message.
    EXPECT_TRUE(host.calls.empty());
    standin::SetGlobalAllocFailure(false);
    EXPECT_EQ(standin::LiveGlobalBlocks(), blocksBefore);
}

TEST_F(RowDriverTest, BufferIsReleasedAfterTheRun) {
    const int blocksBefore = standin::LiveGlobalBlocks();
    ASSERT_EQ(Run(5, 3), 1);
    EXPECT_EQ(standin::LiveGlobalBlocks(), blocksBefore);
}

TEST_F(RowDriverTest, ZeroHeightSendsOnlyTheClosingMessage) {
    // A height without rows is still a successful run, unlike a refused width, which returns 0.
    for (int height : {0, -1, INT_MIN}) {
        EXPECT_EQ(Run(4, height), 1);
        EXPECT_EQ(host.Log(), std::vector<std::string>{"progress 1024 0 0"}) << height;
    }
}

TEST_F(RowDriverTest, WidthZeroRunsRowsWithoutPixels) {
    EXPECT_EQ(Run(0, 2), 1);
    EXPECT_EQ(host.Log(), Expected(0, 2, {{0, 0}}));
}

// Widths whose buffer cannot be sized in signed 32 bits are refused like a
// failed allocation.
TEST_F(RowDriverTest, UnsizableOrNegativeWidthIsRefused) {
    // The size is width * 3 + 100, so 7 gives 121. The largest accepted width, 715827849, gives
    // exactly INT_MAX, and one more would overflow.
    EXPECT_EQ(RowBufferSize(0), 100);
    EXPECT_EQ(RowBufferSize(7), 121);
    EXPECT_EQ(RowBufferSize((INT_MAX - 100) / 3), (INT_MAX - 100) / 3 * 3 + 100);
    // Width -1 would still give a positive 97 by the formula, so the sign of the width itself has
    // to be checked; -34 is the first to give a negative size.
    for (int width : {-1, -34, INT_MIN, (INT_MAX - 100) / 3 + 1, INT_MAX}) {
        EXPECT_EQ(RowBufferSize(width), -1) << width;
        EXPECT_EQ(Run(width, 3), 0) << width;
        EXPECT_TRUE(host.calls.empty()) << width;
    }
}

// Every plug-in of the roster: the title of its .rc, and options as it was
// registered with them.
TEST(FilterGetTitle, ReportsTitleOptionsAndKind) {
    for (const RosterPlugin& entry : kRoster) {
        PluginExports plugin = LoadPlugin(entry.module);
        ASSERT_NE(plugin.getTitle, nullptr);
        char title[64];
        // Filling the title with nonzero bytes shows whether the plug-in writes its own
        // terminator, and -7 is no expected result, so an output left untouched is noticed.
        std::memset(title, 0x55, sizeof title);
        int32_t hasOptions = -7, kind = -7;
        EXPECT_EQ(plugin.getTitle(12345, title, &hasOptions, &kind), 1);
        EXPECT_STREQ(title, entry.englishTitle);
        EXPECT_EQ(hasOptions, entry.hasOptions ? 1 : 0);
        EXPECT_EQ(kind, 10);
        // The option export must be present exactly when the roster lists options, in step with
        // the flag reported above.
        EXPECT_EQ(plugin.option == nullptr, !entry.hasOptions) << entry.module;
        FreeLibrary(plugin.module);
    }
}

TEST(DllEntryPoint, ReturnsTrueForEveryReason) {
    PluginExports plugin = LoadPlugin(ORMEL_01_PATH);
    ASSERT_NE(plugin.entry, nullptr);
    // 77 is none of the four defined reasons, so an unknown one must return TRUE as well.
    const DWORD reasons[] = {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH, 77};
    for (DWORD reason : reasons)
        EXPECT_EQ(plugin.entry(plugin.module, reason, nullptr), TRUE) << reason;
    FreeLibrary(plugin.module);
}

}  // namespace
