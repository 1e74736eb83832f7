// What the host sees while a row filter runs: progress, getRow, putRow, in order.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "filters/tone/color_characterize/characterize.h"
#include "frame/row_driver.h"
#include "roster/ormel_roster.h"
#include "tests/frame/plugin_module.h"

namespace {

// The host side of one run: an image of width x height pixels and the
// events it sees.
struct HostRun {
    int32_t width = 0;
    std::vector<std::vector<uint8_t>> image;
    std::vector<std::string> events;
    const void* buffer = nullptr;
    bool sameBuffer = true;
};

HostRun* Current;
RowProc GetRowVariable;
RowProc PutRowVariable;

void Record(const char* name, int32_t row, int32_t first, int32_t last, void* buffer, int32_t fifth) {
    Current->events.push_back(std::string(name) + " " + std::to_string(row) + " " + std::to_string(first) +
                              " " + std::to_string(last) + " " + std::to_string(fifth));
    if (!Current->buffer) Current->buffer = buffer;
    if (buffer != Current->buffer) Current->sameBuffer = false;
}

int32_t GetRow(int32_t row, int32_t first, int32_t last, void* buffer, int32_t fifth) {
    Record("getRow", row, first, last, buffer, fifth);
    if (row >= 0 && row < int32_t(Current->image.size()) && last >= first)
        std::memcpy(buffer, Current->image[row].data(), size_t(last - first + 1) * 3);
    return 0;
}

int32_t PutRow(int32_t row, int32_t first, int32_t last, void* buffer, int32_t fifth) {
    Record("putRow", row, first, last, buffer, fifth);
    if (row >= 0 && row < int32_t(Current->image.size()) && last >= first)
        std::memcpy(Current->image[row].data(), buffer, size_t(last - first + 1) * 3);
    return 0;
}

class RowDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = LoadPlugin(ORMEL_01_PATH);
        ASSERT_NE(plugin.proc, nullptr);
        window = standin::RegisterWindow([this](UINT message, WPARAM w, LPARAM l) -> LRESULT {
            run.events.push_back("progress " + std::to_string(message) + " " + std::to_string(w) + " " +
                                 std::to_string(l));
            return 0;
        });
        Current = &run;
        GetRowVariable = GetRow;
        PutRowVariable = PutRow;
    }
    void TearDown() override {
        standin::SetGlobalAllocFailure(false);
        standin::UnregisterWindow(window);
        if (plugin.module) FreeLibrary(plugin.module);
    }

    int32_t Run(int32_t width, int32_t height, uint8_t seed = 0) {
        run.width = width;
        run.image.clear();
        for (int32_t y = 0; y < height && width > 0 && width <= 4096; ++y) {
            std::vector<uint8_t> row(size_t(width) * 3);
            for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(seed + y * 31 + i * 7);
            run.image.push_back(row);
        }
        const ImageExtent extent{width, height};
        // putRow is the third argument, getRow the fourth.
        return plugin.proc(window, &extent, &PutRowVariable, &GetRowVariable, "unused/");
    }

    PluginModule plugin;
    HWND window = nullptr;
    HostRun run;
};

// The events of a run, given which rows report progress and with what percent.
std::vector<std::string> Expected(int32_t width, int32_t height,
                                  const std::vector<std::pair<int, int>>& reports) {
    std::vector<std::string> events;
    size_t next = 0;
    const std::string columns = " 0 " + std::to_string(width - 1) + " -1";
    for (int row = 0; row < height; ++row) {
        if (next < reports.size() && reports[next].first == row)
            events.push_back("progress 1024 3 " + std::to_string(reports[next++].second));
        events.push_back("getRow " + std::to_string(row) + columns);
        events.push_back("putRow " + std::to_string(row) + columns);
    }
    events.push_back("progress 1024 0 0");
    return events;
}

TEST_F(RowDriverTest, CallSequenceForSmallHeights) {
    struct Case {
        int height;
        std::vector<std::pair<int, int>> reports;
    };
    const Case cases[] = {
        {1, {{0, 0}}},
        {5, {{0, 0}}},
        {6, {{0, 0}, {5, 83}}},
        {7, {{0, 0}, {5, 71}}},
    };
    for (const Case& c : cases) {
        run.events.clear();
        EXPECT_EQ(Run(4, c.height), 1);
        EXPECT_EQ(run.events, Expected(4, c.height, c.reports)) << "height " << c.height;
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
        run.events.clear();
        ASSERT_EQ(Run(2, c.height), 1);
        std::vector<std::pair<int, int>> reports;
        int row = -1;
        for (const std::string& e : run.events) {
            int r, f, l, fifth, msg, w, lp;
            if (sscanf(e.c_str(), "getRow %d %d %d %d", &r, &f, &l, &fifth) == 4) row = r;
            if (sscanf(e.c_str(), "progress %d %d %d", &msg, &w, &lp) == 3 && w == 3)
                reports.push_back({row + 1, lp});  // reported before its row is read
        }
        ASSERT_EQ(reports.size(), size_t((c.height + 4) / 5)) << c.height;
        for (size_t i = 0; i < c.worked.size(); ++i) EXPECT_EQ(reports[i], c.worked[i]) << c.height;
        EXPECT_EQ(reports.back(), std::make_pair(c.lastRow, c.lastPercent));
        for (size_t i = 0; i < reports.size(); ++i) EXPECT_EQ(reports[i].first, int(i) * 5);
        EXPECT_EQ(run.events.back(), "progress 1024 0 0");
        EXPECT_EQ(run.events.size(), reports.size() + 2 * size_t(c.height) + 1);
    }
}

TEST_F(RowDriverTest, RowsAreReadThroughGetRowTransformedAndWrittenThroughPutRow) {
    ASSERT_EQ(Run(3, 4, 9), 1);
    for (int y = 0; y < 4; ++y) {
        std::vector<uint8_t> row(9);
        for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(9 + y * 31 + i * 7);
        for (size_t x = 0; x < 3; ++x) CharacterizePixel(&row[3 * x], &row[3 * x]);
        EXPECT_EQ(run.image[y], row) << "row " << y;
    }
    EXPECT_TRUE(run.sameBuffer);
}

// The plug-in calls through the host's variables every time, never a copy.
TEST_F(RowDriverTest, CallbacksAreReadFromTheHostVariablesAtEveryCall) {
    static int swappedCalls;
    swappedCalls = 0;
    const RowProc swapped = [](int32_t, int32_t, int32_t, void*, int32_t) -> int32_t {
        ++swappedCalls;
        return 0;
    };
    standin::UnregisterWindow(window);
    window = standin::RegisterWindow([&](UINT, WPARAM w, LPARAM l) -> LRESULT {
        if (w == 3 && l > 0) GetRowVariable = swapped;  // from row 5 on
        return 0;
    });
    ASSERT_EQ(Run(2, 10), 1);
    EXPECT_EQ(swappedCalls, 5);
    int getRows = 0;
    for (const std::string& e : run.events) getRows += e.rfind("getRow", 0) == 0;
    EXPECT_EQ(getRows, 5);
}

TEST_F(RowDriverTest, NoBufferMeansResultZeroAndNothingSeen) {
    const int blocksBefore = standin::LiveGlobalBlocks();
    standin::SetGlobalAllocFailure(true);
    EXPECT_EQ(Run(4, 6), 0);
    EXPECT_TRUE(run.events.empty());
    standin::SetGlobalAllocFailure(false);
    EXPECT_EQ(standin::LiveGlobalBlocks(), blocksBefore);
}

TEST_F(RowDriverTest, BufferIsReleasedAfterTheRun) {
    const int blocksBefore = standin::LiveGlobalBlocks();
    ASSERT_EQ(Run(5, 3), 1);
    EXPECT_EQ(standin::LiveGlobalBlocks(), blocksBefore);
}

TEST_F(RowDriverTest, ZeroHeightSendsOnlyTheClosingMessage) {
    for (int height : {0, -1, INT_MIN}) {
        run.events.clear();
        EXPECT_EQ(Run(4, height), 1);
        EXPECT_EQ(run.events, std::vector<std::string>{"progress 1024 0 0"}) << height;
    }
}

TEST_F(RowDriverTest, WidthZeroRunsRowsWithoutPixels) {
    EXPECT_EQ(Run(0, 2), 1);
    EXPECT_EQ(run.events, Expected(0, 2, {{0, 0}}));
}

// Widths whose buffer cannot be sized in signed 32 bits are refused like a
// failed allocation.
TEST_F(RowDriverTest, UnsizableOrNegativeWidthIsRefused) {
    EXPECT_EQ(RowBufferSize(0), 100);
    EXPECT_EQ(RowBufferSize(7), 121);
    EXPECT_EQ(RowBufferSize((INT_MAX - 100) / 3), (INT_MAX - 100) / 3 * 3 + 100);
    for (int width : {-1, -34, INT_MIN, (INT_MAX - 100) / 3 + 1, INT_MAX}) {
        EXPECT_EQ(RowBufferSize(width), -1) << width;
        run.events.clear();
        EXPECT_EQ(Run(width, 3), 0) << width;
        EXPECT_TRUE(run.events.empty()) << width;
    }
}

// Every plug-in of the roster: the title of its .rc, and options as it was
// registered with them.
TEST(FilterGetTitle, ReportsTitleOptionsAndKind) {
    for (const RosterPlugin& entry : kRoster) {
        PluginModule plugin = LoadPlugin(entry.module);
        ASSERT_NE(plugin.getTitle, nullptr);
        char title[64];
        std::memset(title, 0x55, sizeof title);
        int32_t hasOptions = -7, kind = -7;
        EXPECT_EQ(plugin.getTitle(12345, title, &hasOptions, &kind), 1);
        EXPECT_STREQ(title, entry.englishTitle);
        EXPECT_EQ(hasOptions, entry.hasOptions ? 1 : 0);
        EXPECT_EQ(kind, 10);
        EXPECT_EQ(plugin.option == nullptr, !entry.hasOptions) << entry.module;
        FreeLibrary(plugin.module);
    }
}

TEST(DllEntryPoint, ReturnsTrueForEveryReason) {
    PluginModule plugin = LoadPlugin(ORMEL_01_PATH);
    ASSERT_NE(plugin.entry, nullptr);
    const DWORD reasons[] = {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH, 77};
    for (DWORD reason : reasons)
        EXPECT_EQ(plugin.entry(plugin.module, reason, nullptr), TRUE) << reason;
    FreeLibrary(plugin.module);
}

}  // namespace
