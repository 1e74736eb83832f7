/*
 * Plays the host for one plug-in run, copying pixel rows between the plug-in's buffer and the
 * picture and recording the calls in order. The row callbacks are plain functions with no context
 * argument, so they find their host through a single static pointer, which the constructor sets
 * and the destructor clears. Progress messages arrive through a registered window handler instead.
 * A picture is set first, then Run is called, and afterwards the calls or their text are compared.
 */
#include "tests/support/recording_host.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/standin/standin.h"

namespace {

RecordingHost* Active;

// Whether a call names columns of a row of the picture.
bool InPicture(const RecordingHost& host, int32_t row, int32_t first, int32_t last) {
    // Columns are inclusive at both ends: in a picture 4 wide, 0 to 3 passes and 0 to 4 does not.
    // A range that fails is not copied, yet the call is still logged and still returns 0.
    return host.pixels && row >= 0 && row < host.extent.height && first >= 0 && first <= last && last < host.extent.width;
}

// Runs after the copy, so onCall sees the buffer as getRow filled it, or the picture as putRow
// left it.
void Served(HostCallKind kind, int32_t row, int32_t first, int32_t last, void* buffer, int32_t minusOne) {
    RecordingHost& host = *Active;
    if (!host.logging && !host.onCall) return;
    HostCall call{.kind = kind, .row = row, .first = first, .last = last, .minusOne = minusOne, .buffer = buffer};
    if (kind == HostCallKind::kPutRow) call.escapePolls = standin::EscapePolls();
    if (host.logging) host.calls.push_back(call);
    if (host.onCall) host.onCall(call);
}

int32_t ORMEL_CDECL GetRow(int32_t row, int32_t first, int32_t last, void* buffer, int32_t minusOne) {
    RecordingHost& host = *Active;
    // The buffer stands for a whole row, so both sides use the same offset: columns 2 to 3 copy 6
    // bytes from byte 6.
    if (InPicture(host, row, first, last))
        std::memcpy(static_cast<uint8_t*>(buffer) + size_t(first) * 3, host.Row(row) + size_t(first) * 3,
                    size_t(last - first + 1) * 3);
    Served(HostCallKind::kGetRow, row, first, last, buffer, minusOne);
    return 0;
}

int32_t ORMEL_CDECL PutRow(int32_t row, int32_t first, int32_t last, void* buffer, int32_t minusOne) {
    RecordingHost& host = *Active;
    if (InPicture(host, row, first, last))
        std::memcpy(host.Row(row) + size_t(first) * 3, static_cast<const uint8_t*>(buffer) + size_t(first) * 3,
                    size_t(last - first + 1) * 3);
    Served(HostCallKind::kPutRow, row, first, last, buffer, minusOne);
    return 0;
}

}  // namespace

std::string CallText(const HostCall& call) {
    const auto arguments = [&] {
        return std::to_string(call.row) + " " + std::to_string(call.first) + " " + std::to_string(call.last) + " " +
               std::to_string(call.minusOne);
    };
    switch (call.kind) {
        case HostCallKind::kGetRow: return "getRow " + arguments();
        case HostCallKind::kPutRow: return "putRow " + arguments() + " polls " + std::to_string(call.escapePolls);
        case HostCallKind::kProgress:
            return "progress " + std::to_string(call.message) + " " + std::to_string(call.wParam) + " " +
                   std::to_string(call.lParam);
        case HostCallKind::kNote: return std::string(call.note) + " " + std::to_string(call.row);
    }
    return {};
}

RecordingHost::RecordingHost() : getRow(GetRow), putRow(PutRow) {
    if (Active) std::abort();  // one host at a time
    Active = this;
    // The handler captures this, so the window must be unregistered before the host goes away.
    window = standin::RegisterWindow([this](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        const HostCall call{.kind = HostCallKind::kProgress, .message = message, .wParam = wParam, .lParam = lParam};
        if (logging) calls.push_back(call);
        if (onCall) onCall(call);
        return 0;
    });
}

RecordingHost::~RecordingHost() {
    standin::UnregisterWindow(window);
    Active = nullptr;
}

void RecordingHost::SetImage(int32_t width, int32_t height, std::vector<uint8_t> bytes) {
    const size_t size = width > 0 && height > 0 ? size_t(width) * size_t(height) * 3 : 0;
    ownImage = std::move(bytes);
    // Pads with zero bytes or cuts to fit: 4 x 2 without bytes gives 24 zeros.
    ownImage.resize(size);
    UsePixels(ownImage.data(), width, height);
}

void RecordingHost::UsePixels(uint8_t* picture, int32_t width, int32_t height) {
    pixels = picture;
    extent = {width, height};
    calls.clear();
}

int32_t RecordingHost::Run(decltype(&FilterProc) proc, const char* settingsDir) {
    // putRow is the third argument, getRow the fourth.
    return proc(window, &extent, &putRow, &getRow, settingsDir);
}

void RecordingHost::Note(const char* what, int32_t row) {
    // Keeps the pointer, not the text, so the string must outlive the log; onCall is not invoked.
    if (logging) calls.push_back({.kind = HostCallKind::kNote, .row = row, .note = what});
}

std::vector<std::string> RecordingHost::Log() const {
    std::vector<std::string> lines;
    for (const HostCall& call : calls) lines.push_back(CallText(call));
    return lines;
}
