#include "host/commands/filter_call.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "host/backends/backend.h"
#include "host/commands/floating_point.h"
#include "host/file_names.h"
#include "host/host_error.h"

namespace fs = std::filesystem;

namespace {

// What the callbacks and the progress messages work on during one
// FilterProc call; RowProc has no context argument.
struct CallState {
    Image& image;
    // Null when no trace was asked for.
    std::FILE* trace;
    ProgressBar& bar;
    // Which rows of the image putRow has handed back, and how many.
    std::vector<bool> rowsBack;
    int32_t rowsBackCount = 0;
};

CallState* CurrentCall = nullptr;

// The part of the pixels first..last of a row that lies inside the image:
// where it starts in the image and in the callback's buffer, whose first
// pixel is pixel `first`.
struct RowSpan {
    size_t imageOffset;
    size_t bufferOffset;
    size_t bytes;
};

std::optional<RowSpan> SpanOf(const Image& image, int32_t row, int32_t first, int32_t last) {
    if (row < 0 || row >= image.height) return std::nullopt;
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t to = std::min<int64_t>(last, int64_t(image.width) - 1);
    if (to < from) return std::nullopt;
    return RowSpan{size_t((int64_t(row) * image.width + from) * 3), size_t((from - first) * 3),
                   size_t((to - from + 1) * 3)};
}

void TraceRowCall(const char* name, int32_t row, int32_t first, int32_t last, int32_t fifth) {
    if (CurrentCall->trace)
        std::fprintf(CurrentCall->trace, "%s %d %d %d %d\n", name, int(row), int(first), int(last),
                     int(fifth));
}

int32_t ORMEL_CDECL GetRow(int32_t row, int32_t first, int32_t last, void* buffer, int32_t fifth) {
    TraceRowCall("getRow", row, first, last, fifth);
    const std::optional<RowSpan> span = SpanOf(CurrentCall->image, row, first, last);
    if (span && buffer)
        std::copy_n(CurrentCall->image.pixels.data() + span->imageOffset, span->bytes,
                    static_cast<uint8_t*>(buffer) + span->bufferOffset);
    return 1;
}

int32_t ORMEL_CDECL PutRow(int32_t row, int32_t first, int32_t last, void* buffer, int32_t fifth) {
    TraceRowCall("putRow", row, first, last, fifth);
    const std::optional<RowSpan> span = SpanOf(CurrentCall->image, row, first, last);
    if (span && buffer)
        std::copy_n(static_cast<const uint8_t*>(buffer) + span->bufferOffset, span->bytes,
                    CurrentCall->image.pixels.data() + span->imageOffset);
    if (span && !CurrentCall->rowsBack[size_t(row)]) {
        CurrentCall->rowsBack[size_t(row)] = true;
        ++CurrentCall->rowsBackCount;
    }
    return 1;
}

void OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kProgressMessage) return;
    if (CurrentCall->trace)
        std::fprintf(CurrentCall->trace, "progress %d %d\n", int(int32_t(wParam)), int(int32_t(lParam)));
    if (wParam == kProgressDone) ClearProgress(CurrentCall->bar);
    else ShowProgress(CurrentCall->bar, "filter", int(std::clamp<LPARAM>(lParam, 0, 100)));
}

// FilterProc under the floating-point state the run asks for.
int32_t ProcUnder(bool hostileFloatingPoint, const PluginModule& plugin, HWND window, const ImageExtent& extent,
                  RowProc& putRow, RowProc& getRow, const std::string& folder) {
    if (!hostileFloatingPoint) return plugin.proc(window, &extent, &putRow, &getRow, folder.c_str());
    const FloatingPointControl before = MakeFloatingPointHostile();
    const int32_t result = plugin.proc(window, &extent, &putRow, &getRow, folder.c_str());
    RestoreFloatingPoint(before);
    return result;
}

std::string TraceName(const std::string& traceFile) {
    return traceFile == "-" ? "standard output" : traceFile;
}

// One file, whatever link leads from one name to the other, or one name of a
// file not yet made, as the file system compares names.
bool SameFile(const fs::path& one, const fs::path& other) {
    std::error_code error;
    if (fs::equivalent(one, other, error)) return true;
    const auto key = [](const fs::path& path) {
        std::error_code ignored;
        return backend::FileNameKey(NameOf(fs::absolute(path, ignored).lexically_normal()));
    };
    return key(one) == key(other);
}

}  // namespace

FilterOutcome CallFilterProc(const PluginModule& plugin, Image& image, const std::string& pluginFolder,
                             bool hostileFloatingPoint, std::FILE* trace, ProgressBar& bar) {
    CallState call{image, trace, bar, std::vector<bool>(size_t(image.height), false)};
    CurrentCall = &call;
    const ImageExtent extent{image.width, image.height};
    RowProc putRow = PutRow;
    RowProc getRow = GetRow;
    HWND window = backend::CreateHostWindow(OnMessage);
    const int32_t result = ProcUnder(hostileFloatingPoint, plugin, window, extent, putRow, getRow, pluginFolder);
    backend::DestroyHostWindow(window);
    CurrentCall = nullptr;
    if (trace) std::fprintf(trace, "result %d\n", int(result));
    return {result, call.rowsBackCount};
}

Trace::~Trace() {
    if (file && file->file) DiscardNewFile(*file);
}

void CheckTraceFile(const std::optional<std::string>& traceFile, const std::vector<RunPair>& files) {
    if (!traceFile || *traceFile == "-") return;
    const fs::path trace = PathOf(*traceFile);
    std::error_code error;
    const fs::file_status status = fs::status(trace, error);
    if (fs::exists(status) && !fs::is_regular_file(status))
        throw HostError(*traceFile + ": the trace is not a regular file");
    for (const auto& [input, output] : files) {
        if (input != "-" && SameFile(PathOf(input), trace))
            throw HostError(*traceFile + ": the trace would replace an input");
        if (output != "-" && SameFile(PathOf(output), trace))
            throw HostError(*traceFile + ": the trace would replace an output");
    }
}

void OpenTrace(Trace& trace, const std::optional<std::string>& traceFile) {
    if (!traceFile) return;
    if (*traceFile == "-") {
        trace.stream = stdout;
        return;
    }
    trace.file = CreateFileBeside(PathOf(*traceFile), "cannot write the trace");
    trace.stream = trace.file->file;
}

void CloseTrace(Trace& trace, const std::optional<std::string>& traceFile) {
    if (trace.file) CommitNewFile(*trace.file, "cannot write the trace");
    else if (trace.stream && std::fflush(trace.stream) != 0)
        throw HostError(TraceName(*traceFile) + ": cannot write the trace");
}

void FlushTrace(std::FILE* trace, const std::optional<std::string>& traceFile) {
    if (trace && (std::fflush(trace) != 0 || std::ferror(trace)))
        throw HostError(TraceName(*traceFile) + ": cannot write the trace");
}
