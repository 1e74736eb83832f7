// FilterProc of every deliverable through the stand-in, on a settings record
// of any length, an extent of -64..64 each way and any pixels, with callbacks
// that check every call as the host relies on it.
//
// Input: plug-in, flags (1 no settings file, 2 fail the first allocation,
// 4 fail the second; blocks over 4 MB fail too), width, height, Escape poll (0 never), record length,
// the record, then pixels repeated over the image.
#include <algorithm>
#include <utility>
#include <vector>

#include "filters/neighbourhood/star.h"
#include "frame/host_contract.h"
#include "host/records/record_layouts.h"
#include "host/records/record_text.h"
#include "platform/standin/standin.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/recording_host.h"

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
RecordingHost* Host;
bool RowDriver;

enum EventKind { kGet, kPut, kProgress };
struct Event {
    EventKind kind;
    int32_t value;  // the row, or the progress message's wParam * 1000 + lParam

    bool operator==(const Event&) const = default;
};

// Every call as the host relies on it, checked as it is made.
void CheckCall(const HostCall& call) {
    if (call.kind == HostCallKind::kProgress) {
        Require(call.message == kProgressMessage, "a message other than progress");
        return;
    }
    Require(call.row >= 0 && call.row < Host->extent.height, "a row outside the image");
    Require(call.first == 0 && call.last == Host->extent.width - 1 && call.minusOne == -1,
            "wrong columns or last argument");
    Require(call.buffer != nullptr, "no buffer");
    // The row buffer is zero-filled and getRow writes only the row.
    if (call.kind == HostCallKind::kPutRow && RowDriver) {
        const auto* bytes = static_cast<const uint8_t*>(call.buffer);
        for (size_t i = 0; i < kRowSpare; ++i)
            Require(bytes[size_t(Host->extent.width) * 3 + i] == 0, "a row step wrote past its row");
    }
}

// What the host saw, in the form of the contract's expectations.
std::vector<Event> EventsOf(const std::vector<HostCall>& calls) {
    std::vector<Event> events;
    for (const HostCall& call : calls) {
        if (call.kind == HostCallKind::kGetRow) events.push_back({kGet, call.row});
        if (call.kind == HostCallKind::kPutRow) events.push_back({kPut, call.row});
        if (call.kind == HostCallKind::kProgress)
            events.push_back({kProgress, int32_t(call.wParam) * 1000 + int32_t(call.lParam)});
    }
    return events;
}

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
    static RecordingHost host;
    host.onCall = CheckCall;
    Host = &host;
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
    RowDriver = !plugin.padded;
    const RecordLayout* layout = RecordLayoutFor(SettingsFileName(number));
    if (layout && !(flags & 1) && record.size() < size_t(layout->size)) {
        const std::vector<uint8_t> zero(size_t(layout->size), 0);
        PutFile(file, &zero);
        Host->SetImage(0, 0);
        Host->Run(plugin.proc, SettingsDir.c_str());
    }

    PutFile(file, flags & 1 ? nullptr : &record);
    std::vector<uint8_t> image;
    if (width > 0 && height > 0) {
        image.resize(size_t(width) * size_t(height) * 3);
        for (size_t i = 0; i < image.size() && !pixels.empty(); ++i) image[i] = pixels[i % pixels.size()];
    }
    Host->SetImage(width, height, std::move(image));
    standin::SetGlobalAllocFailure(false);
    if (flags & 2) standin::FailGlobalAllocAfter(0);
    else if (flags & 4) standin::FailGlobalAllocAfter(1);
    standin::SetEscapeDownFromCall(escapePoll);
    const int32_t result = Host->Run(plugin.proc, SettingsDir.c_str());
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
        Require(Host->calls.empty(), "a run without memory called the host");
    } else {
        Require(result == 1, "a run failed");
        Require(EventsOf(Host->calls) == Expected(plugin.padded, height, escapePoll),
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
