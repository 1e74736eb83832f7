// The host's side of a run as the tests, the fuzzer and the benchmarks play
// it: the picture that the plug-in reads and writes through getRow and
// putRow, the progress window, and the log of every call the plug-in makes
// on them, in order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/host_contract.h"

enum class HostCallKind { kGetRow, kPutRow, kProgress, kNote };

struct HostCall {
    HostCallKind kind;
    // getRow and putRow: the arguments; kNote: the row a test names.
    int32_t row = 0;
    int32_t first = 0;
    int32_t last = 0;
    int32_t minusOne = 0;
    const void* buffer = nullptr;
    // putRow: the Escape key's polls made before the call.
    int32_t escapePolls = 0;
    // kProgress: the message and its parameters.
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // kNote: what a test's own step calls itself.
    const char* note = nullptr;
};

// "getRow 0 0 3 -1", "putRow 0 0 3 -1 polls 0", "progress 1024 3 0", "step 0".
std::string CallText(const HostCall& call);

// One host at a time: the callbacks, plain functions as the host contract
// has them, reach the host that is alive.
class RecordingHost {
public:
    RecordingHost();
    ~RecordingHost();
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    // A picture of its own, width x height pixels from `bytes` (as many bytes
    // as the picture has, or none: zero bytes), or the caller's, which must
    // outlive the run; null pixels: an extent without a picture, whose rows
    // are neither read nor written. Either clears the log.
    void SetImage(int32_t width, int32_t height, std::vector<uint8_t> bytes = {});
    void UsePixels(uint8_t* pixels, int32_t width, int32_t height);

    // Row y of the picture: width x 3 bytes.
    uint8_t* Row(int32_t y) { return pixels + size_t(y) * size_t(extent.width) * 3; }
    std::vector<uint8_t> RowBytes(int32_t y) { return {Row(y), Row(y) + size_t(extent.width) * 3}; }

    // FilterProc over the picture, as the host calls it.
    int32_t Run(decltype(&FilterProc) proc, const char* settingsDir);

    // A test's own event in the log, between the plug-in's calls.
    void Note(const char* what, int32_t row);

    // The log as text, one line a call (CallText).
    std::vector<std::string> Log() const;

    ImageExtent extent = {0, 0};
    uint8_t* pixels = nullptr;
    // The variables that the plug-in reads at every call.
    RowProc getRow;
    RowProc putRow;
    HWND window = nullptr;
    // Off, nothing is logged (the benchmarks' runs).
    bool logging = true;
    std::vector<HostCall> calls;
    // Called on every call of the plug-in after it is logged and served, with
    // the plug-in's buffer for getRow and putRow.
    std::function<void(const HostCall& call)> onCall;

private:
    std::vector<uint8_t> ownImage;
};
