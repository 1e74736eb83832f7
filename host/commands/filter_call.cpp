#include "host/commands/filter_call.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <filesystem>
#include <system_error>

#include "host/backends/backend.h"
#include "host/commands/floating_point.h"
#include "host/file_names.h"
#include "host/host_error.h"

namespace fs = std::filesystem;

namespace {

// Rows streamed from the input's decoder to the output's encoder: each row
// read is handed on by the plug-in before it is forgotten, so that the run
// holds a few rows (the plug-in's own copy aside). The rows must be asked
// for top to bottom and handed back in the same order, each once, as the
// frame's drivers do; the first call that breaks that order stops the
// streaming, and the run is refused once FilterProc returns.
struct RowStream {
    ImageRowReader& reader;
    ImageRowWriter& writer;
    int32_t rowsWritten = 0;
    // The alpha of the rows read and not yet handed back, oldest first.
    std::deque<std::vector<uint8_t>> alpha;
    // What stopped the streaming: a failure of the decoder or the encoder,
    // or a call out of order.
    std::exception_ptr failure;
    std::optional<std::string> outOfOrder;

    bool Stopped() const { return failure || outOfOrder; }
};

// What the callbacks and the progress messages work on during one
// FilterProc call; RowProc has no context argument.
struct CallState {
    int32_t width;
    int32_t height;
    // The whole picture, or null when the rows are streamed.
    Image* image;
    RowStream* stream;
    // Null when no trace was asked for.
    std::FILE* trace;
    ProgressBar& bar;
    // Which rows of the whole picture putRow has handed back, and how many.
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

std::optional<RowSpan> SpanOf(const CallState& call, int32_t row, int32_t first, int32_t last) {
    if (row < 0 || row >= call.height) return std::nullopt;
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t to = std::min<int64_t>(last, int64_t(call.width) - 1);
    if (to < from) return std::nullopt;
    return RowSpan{size_t((int64_t(row) * call.width + from) * 3), size_t((from - first) * 3),
                   size_t((to - from + 1) * 3)};
}

bool WholeRow(const CallState& call, const RowSpan& span) { return span.bytes == size_t(call.width) * 3; }

void TraceRowCall(const char* name, int32_t row, int32_t first, int32_t last, int32_t minusOne) {
    if (CurrentCall->trace)
        std::fprintf(CurrentCall->trace, "%s %d %d %d %d\n", name, int(row), int(first), int(last),
                     int(minusOne));
}

void StopOutOfOrder(RowStream& stream, const char* name, int32_t row, int32_t first, int32_t last) {
    stream.outOfOrder = std::string(name) + " " + std::to_string(row) + " " + std::to_string(first) + " " +
                        std::to_string(last);
}

// The next row from the decoder into the plug-in's buffer. No exception
// crosses the plug-in's frames: a failure is kept until FilterProc returns.
void StreamRowIn(CallState& call, int32_t row, int32_t first, int32_t last, const RowSpan& span,
                 uint8_t* buffer) {
    RowStream& stream = *call.stream;
    if (row != stream.reader.rowsRead || !WholeRow(call, span))
        return StopOutOfOrder(stream, "getRow", row, first, last);
    try {
        uint8_t* alpha = nullptr;
        if (stream.reader.layout.alpha) alpha = stream.alpha.emplace_back(size_t(call.width)).data();
        ReadImageRow(stream.reader, buffer + span.bufferOffset, alpha);
    } catch (...) {
        stream.failure = std::current_exception();
    }
}

// The plug-in's row, with its alpha, to the encoder. A row handed back
// before it was asked for is read past first, for its alpha.
void StreamRowOut(CallState& call, int32_t row, int32_t first, int32_t last, const RowSpan& span,
                  const uint8_t* buffer) {
    RowStream& stream = *call.stream;
    if (!buffer || row != stream.rowsWritten || !WholeRow(call, span))
        return StopOutOfOrder(stream, "putRow", row, first, last);
    try {
        if (row == stream.reader.rowsRead) {
            std::vector<uint8_t> passed(size_t(call.width) * 3);
            StreamRowIn(call, row, 0, call.width - 1, {span.imageOffset, 0, span.bytes}, passed.data());
            if (stream.Stopped()) return;
        }
        WriteImageRow(stream.writer, row, buffer + span.bufferOffset,
                      stream.alpha.empty() ? nullptr : stream.alpha.front().data());
        if (!stream.alpha.empty()) stream.alpha.pop_front();
    } catch (...) {
        stream.failure = std::current_exception();
        return;
    }
    ++stream.rowsWritten;
    ++call.rowsBackCount;
}

int32_t ORMEL_CDECL GetRow(int32_t row, int32_t first, int32_t last, void* buffer, int32_t minusOne) {
    TraceRowCall("getRow", row, first, last, minusOne);
    CallState& call = *CurrentCall;
    const std::optional<RowSpan> span = SpanOf(call, row, first, last);
    if (!span || !buffer) return 1;
    if (call.stream) {
        if (!call.stream->Stopped()) StreamRowIn(call, row, first, last, *span, static_cast<uint8_t*>(buffer));
        return 1;
    }
    std::copy_n(call.image->pixels.data() + span->imageOffset, span->bytes,
                static_cast<uint8_t*>(buffer) + span->bufferOffset);
    return 1;
}

int32_t ORMEL_CDECL PutRow(int32_t row, int32_t first, int32_t last, void* buffer, int32_t minusOne) {
    TraceRowCall("putRow", row, first, last, minusOne);
    CallState& call = *CurrentCall;
    const std::optional<RowSpan> span = SpanOf(call, row, first, last);
    if (!span) return 1;
    if (call.stream) {
        if (!call.stream->Stopped())
            StreamRowOut(call, row, first, last, *span, static_cast<const uint8_t*>(buffer));
        return 1;
    }
    if (buffer)
        std::copy_n(static_cast<const uint8_t*>(buffer) + span->bufferOffset, span->bytes,
                    call.image->pixels.data() + span->imageOffset);
    if (!call.rowsBack[size_t(row)]) {
        call.rowsBack[size_t(row)] = true;
        ++call.rowsBackCount;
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

namespace {

FilterOutcome Call(CallState& call, const PluginModule& plugin, const std::string& pluginFolder,
                   bool hostileFloatingPoint) {
    CurrentCall = &call;
    const ImageExtent extent{call.width, call.height};
    RowProc putRow = PutRow;
    RowProc getRow = GetRow;
    HWND window = backend::CreateHostWindow(OnMessage);
    const int32_t result = ProcUnder(hostileFloatingPoint, plugin, window, extent, putRow, getRow, pluginFolder);
    backend::DestroyHostWindow(window);
    CurrentCall = nullptr;
    if (call.trace) std::fprintf(call.trace, "result %d\n", int(result));
    return {result, call.rowsBackCount};
}

}  // namespace

FilterOutcome CallFilterProc(const PluginModule& plugin, Image& image, const std::string& pluginFolder,
                             bool hostileFloatingPoint, std::FILE* trace, ProgressBar& bar) {
    CallState call{image.width, image.height, &image, nullptr, trace, bar,
                   std::vector<bool>(size_t(image.height), false)};
    return Call(call, plugin, pluginFolder, hostileFloatingPoint);
}

FilterOutcome StreamFilterProc(const PluginModule& plugin, ImageRowReader& reader, ImageRowWriter& writer,
                               const std::string& pluginFolder, bool hostileFloatingPoint, std::FILE* trace,
                               ProgressBar& bar, const std::string& input) {
    RowStream stream{reader, writer, 0, {}, nullptr, std::nullopt};
    CallState call{reader.layout.width, reader.layout.height, nullptr, &stream, trace, bar, {}};
    const FilterOutcome outcome = Call(call, plugin, pluginFolder, hostileFloatingPoint);
    if (stream.failure) std::rethrow_exception(stream.failure);
    // The rest of the input is read whatever the plug-in did, so that a
    // damaged file is refused as a run on the whole picture refuses it.
    const ImageLayout& layout = reader.layout;
    std::vector<uint8_t> row(size_t(layout.width) * 3);
    std::vector<uint8_t> alpha(layout.alpha ? size_t(layout.width) : 0);
    while (reader.rowsRead < layout.height) ReadImageRow(reader, row.data(), layout.alpha ? alpha.data() : nullptr);
    ImageExtras rest;
    FinishImageRows(reader, rest);
    if (stream.outOfOrder)
        throw HostError(NameOf(plugin.path) + ": asked for rows out of order on " + input + " (" +
                        *stream.outOfOrder + "); --whole-picture runs it with the picture in memory");
    return outcome;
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
