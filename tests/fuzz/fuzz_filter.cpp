// FilterProc of every deliverable through the stand-in, on a settings record
// of any length, an extent of -64..64 each way and any pixels, with callbacks
// that check every call as the host relies on it.
//
// Input: plug-in, flags (1 no settings file, 2 fail the first allocation,
// 4 fail the second; blocks over 4 MB fail too), width, height, Escape poll (0 never), record length,
// the record, then pixels repeated over the image.
#include <algorithm>
#include <cstring>
#include <vector>

#include "filters/neighbourhood/star.h"
#include "frame/host_contract.h"
#include "host/records/record_layouts.h"
#include "host/records/record_text.h"
#include "platform/standin/standin.h"
#include "tests/fuzz/fuzz_input.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kRowSpare = 100;  // the row buffer's bytes past the row

struct Plugin {
    decltype(&FilterProc) proc;
    bool padded;  // Softly and Dim hold the whole image
};

std::vector<Plugin> Plugins;  // by number, from 1
fs::path Folder;
std::string SettingsDir;
HWND ProgressWindow;

enum EventKind { kGet, kPut, kProgress };
struct Event {
    EventKind kind;
    int32_t value;  // the row, or the progress message's wParam * 1000 + lParam

    bool operator==(const Event&) const = default;
};

// The run under way: the image, and what the plug-in has done to the host.
struct Run {
    int32_t width = 0, height = 0;
    bool rowDriver = true;
    std::vector<uint8_t> image;
    std::vector<Event> events;
} Current;

void CheckCall(int32_t row, int32_t first, int32_t last, void* buffer, int32_t fifth) {
    Require(row >= 0 && row < Current.height, "a row outside the image");
    Require(first == 0 && last == Current.width - 1 && fifth == -1, "wrong columns or fifth argument");
    Require(buffer != nullptr, "no buffer");
}

uint8_t* ImageRow(int32_t row) { return Current.image.data() + size_t(row) * size_t(Current.width) * 3; }

int32_t GetRow(int32_t row, int32_t first, int32_t last, void* buffer, int32_t fifth) {
    CheckCall(row, first, last, buffer, fifth);
    Current.events.push_back({kGet, row});
    if (Current.width > 0) std::memcpy(buffer, ImageRow(row), size_t(Current.width) * 3);
    return 0;
}

int32_t PutRow(int32_t row, int32_t first, int32_t last, void* buffer, int32_t fifth) {
    CheckCall(row, first, last, buffer, fifth);
    Current.events.push_back({kPut, row});
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // The row buffer is zero-filled and getRow writes only the row.
    if (Current.rowDriver)
        for (size_t i = 0; i < kRowSpare; ++i)
            Require(bytes[size_t(Current.width) * 3 + i] == 0, "a row step wrote past its row");
    if (Current.width > 0) std::memcpy(ImageRow(row), bytes, size_t(Current.width) * 3);
    return 0;
}

RowProc GetRowProc = GetRow;
RowProc PutRowProc = PutRow;

void Progress(std::vector<Event>& events, int32_t row, int32_t height) {
    if (row % 5 == 0) events.push_back({kProgress, 3000 + row * 100 / height});
}

// What the host must see of a run that obtained its memory.
std::vector<Event> Expected(bool padded, int32_t height, int escapePoll) {
    std::vector<Event> events;
    if (padded) {
        for (int32_t row = 0; row < height; ++row) events.push_back({kGet, row});
        for (int32_t row = 0; row < height; ++row) {
            Progress(events, row, height);
            events.push_back({kPut, row});
            if (escapePoll > 0 && row + 1 >= escapePoll) break;
        }
    } else {
        for (int32_t row = 0; row < height; ++row) {
            Progress(events, row, height);
            events.push_back({kGet, row});
            events.push_back({kPut, row});
        }
    }
    events.push_back({kProgress, 0});
    return events;
}

// The range of a star record loaded over an all-zero one.
int32_t StarRange(const std::vector<uint8_t>& record) {
    uint32_t range = 0;
    for (size_t i = 0; i < 4 && i < record.size(); ++i) range |= uint32_t(record[i]) << (8 * i);
    return int32_t(range);
}

int32_t Extent(uint8_t byte) { return int32_t(int8_t(byte)) % 65; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Plugins.resize(size_t(PluginCount()) + 1);
    for (int number = 1; number <= PluginCount(); ++number) {
        HMODULE module = LoadLibraryA(PluginPath(number).c_str());
        Require(module != nullptr, "a plug-in did not load");
        Plugins[number] = {reinterpret_cast<decltype(&FilterProc)>(GetProcAddress(module, "FilterProc")),
                           number == 8 || number == 9};
        Require(Plugins[number].proc != nullptr, "a plug-in has no FilterProc");
    }
    // A damaged range of Dim or Softly asks for a block as large as its
    // margins make it; beyond this it is refused as a system would.
    standin::SetLargestGlobalAlloc(4 << 20);
    Folder = FuzzFolder("fuzz_filter");
    SettingsDir = Folder.string() + "/";
    ProgressWindow = standin::RegisterWindow([](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        Require(message == kProgressMessage, "a message other than progress");
        Current.events.push_back({kProgress, int32_t(wParam) * 1000 + int32_t(lParam)});
        return 0;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input{data, size};
    const int number = input.Byte() % PluginCount() + 1;
    const uint8_t flags = input.Byte();
    const int32_t width = Extent(input.Byte());
    const int32_t height = Extent(input.Byte());
    const int escapePoll = input.Byte();
    const std::vector<uint8_t> record = input.Bytes(input.Byte());
    const std::vector<uint8_t> pixels = input.Bytes(input.size);
    const Plugin& plugin = Plugins[number];
    const fs::path file = Folder / SettingsFileName(number);

    // A file shorter than the record leaves the rest as an earlier input
    // left it; it starts from zero, as right after loading, when a 0 x 0 run
    // loads an all-zero file first.
    ImageExtent extent{0, 0};
    const RecordLayout* layout = RecordLayoutFor(SettingsFileName(number));
    if (layout && !(flags & 1) && record.size() < size_t(layout->size)) {
        const std::vector<uint8_t> zero(size_t(layout->size), 0);
        PutFile(file, &zero);
        plugin.proc(ProgressWindow, &extent, &PutRowProc, &GetRowProc, SettingsDir.c_str());
    }

    PutFile(file, flags & 1 ? nullptr : &record);
    Current = {};
    Current.width = width;
    Current.height = height;
    Current.rowDriver = !plugin.padded;
    if (width > 0 && height > 0) {
        Current.image.resize(size_t(width) * size_t(height) * 3);
        for (size_t i = 0; i < Current.image.size() && !pixels.empty(); ++i)
            Current.image[i] = pixels[i % pixels.size()];
    }
    standin::SetGlobalAllocFailure(false);
    if (flags & 2) standin::FailGlobalAllocAfter(0);
    else if (flags & 4) standin::FailGlobalAllocAfter(1);
    standin::SetEscapeDownFromCall(escapePoll);
    extent = {width, height};
    const int32_t result =
        plugin.proc(ProgressWindow, &extent, &PutRowProc, &GetRowProc, SettingsDir.c_str());
    const bool refused = standin::FailedGlobalAllocs() > 0;
    standin::SetGlobalAllocFailure(false);

    Require(standin::LiveGlobalBlocks() == 0, "global memory left allocated");
    Require(plugin.padded || standin::EscapePolls() == 0, "a row filter polled the Escape key");
    Require(!(flags & 2) || width < 0 || result == 0, "a run went on without its memory");
    // Dim and Softly refuse a range whose margins no block could hold.
    const bool rangeTooLarge = plugin.padded && !(flags & 1) && StarRange(record) > kLargestStarRange;
    Require(!rangeTooLarge || result == 0, "a range too large to hold ran");
    if (width < 0 || rangeTooLarge || (refused && result == 0)) {
        Require(result == 0, "a negative width ran");
        Require(Current.events.empty(), "a run without memory called the host");
    } else {
        Require(result == 1, "a run failed");
        Require(Current.events == Expected(plugin.padded, height, escapePoll),
                "the calls differ from the host contract");
    }

    // ormel-host's listing of the same record, as `settings` shows it.
    if (layout) {
        LoadedRecord loaded{std::vector<uint8_t>(size_t(layout->size), 0), intmax_t(record.size())};
        std::copy_n(record.begin(), std::min(record.size(), loaded.bytes.size()), loaded.bytes.begin());
        Require(!DescribeRecord(*layout, loaded, file).empty(), "an empty listing");
    }
    return 0;
}
