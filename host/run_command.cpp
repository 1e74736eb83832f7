// `run`: one FilterProc call over an image file, the host's side of the row
// callbacks, the progress window and the trace.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "host/backend.h"
#include "host/commands.h"
#include "host/host_error.h"
#include "host/image_file.h"
#include "host/plugin_module.h"

namespace {

// What the callbacks and the progress window work on during one FilterProc
// call; RowProc has no context argument.
struct RunState {
    Image* image;
    // Null when no trace was asked for.
    std::FILE* trace;
    bool showProgress;
    int shownPercent;
};

// Set only while RunCommand has the host window and FilterProc active. The row callbacks and
// OnMessage dereference it without a check, so it has to be set before the window exists and
// cleared after the window is gone.
RunState* CurrentRun = nullptr;

// The part of the pixels first..last of a row that lies inside the image:
// where it starts in the image and in the callback's buffer, whose first
// pixel is pixel `first`.
struct RowSpan {
    // Both offsets and the length count bytes, at three bytes a pixel.
    size_t imageOffset;
    size_t bufferOffset;
    size_t bytes;
};

// Clips in 64 bits so that row times width cannot overflow. With a width of 10, row 3 and pixels
// -2..12, the span is pixels 0..9: image offset 90, buffer offset 6, 30 bytes. A row outside the
// image, or a range that misses it or is reversed, gives nothing.
std::optional<RowSpan> SpanOf(const Image& image, int32_t row, int32_t first, int32_t last) {
    if (row < 0 || row >= image.height) return std::nullopt;
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t to = std::min<int64_t>(last, int64_t(image.width) - 1);
    if (to < from) return std::nullopt;
    return RowSpan{size_t((int64_t(row) * image.width + from) * 3), size_t((from - first) * 3),
                   size_t((to - from + 1) * 3)};
}

void TraceRowCall(const char* name, int32_t row, int32_t first, int32_t last, int32_t fifth) {
    if (CurrentRun->trace)
        std::fprintf(CurrentRun->trace, "%s %d %d %d %d\n", name, int(row), int(first), int(last),
                     int(fifth));
}

int32_t ORMEL_CDECL GetRow(int32_t row, int32_t first, int32_t last, void* buffer, int32_t fifth) {
    TraceRowCall("getRow", row, first, last, fifth);
    const std::optional<RowSpan> span = SpanOf(*CurrentRun->image, row, first, last);
    if (span && buffer)
        std::copy_n(CurrentRun->image->pixels.data() + span->imageOffset, span->bytes,
                    static_cast<uint8_t*>(buffer) + span->bufferOffset);
    // The answer is 1 even when nothing was copied. Buffer bytes for pixels outside the image keep
    // what the caller had in them.
    return 1;
}

int32_t ORMEL_CDECL PutRow(int32_t row, int32_t first, int32_t last, void* buffer, int32_t fifth) {
    TraceRowCall("putRow", row, first, last, fifth);
    const std::optional<RowSpan> span = SpanOf(*CurrentRun->image, row, first, last);
    if (span && buffer)
        std::copy_n(static_cast<const uint8_t*>(buffer) + span->bufferOffset, span->bytes,
                    CurrentRun->image->pixels.data() + span->imageOffset);
    return 1;
}

constexpr int kBarWidth = 40;

// Redraws only when the clamped percentage changes; -1 in shownPercent means that no bar is on the
// line. At 50 percent, 20 of the 40 cells are filled.
void ShowProgress(RunState& run, WPARAM state, LPARAM percent) {
    if (state == kProgressDone) {
        // The bar takes 47 columns (brackets, 40 cells, a space and four for the percentage), so
        // 48 blanks wipe it. Without a drawn bar nothing is printed, which makes a second "done"
        // harmless.
        if (run.shownPercent >= 0) std::fprintf(stderr, "\r%*s\r", kBarWidth + 8, "");
        run.shownPercent = -1;
        return;
    }
    const int shown = int(std::clamp<LPARAM>(percent, 0, 100));
    if (shown == run.shownPercent) return;
    run.shownPercent = shown;
    const int filled = shown * kBarWidth / 100;
    std::fprintf(stderr, "\r[%s%*s] %3d%%", std::string(size_t(filled), '#').c_str(),
                 kBarWidth - filled, "", shown);
}

void OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kProgressMessage) return;
    // The trace gets the values as they were sent, before ShowProgress clamps them. Going through
    // int32_t prints a 32-bit -1 as -1 although WPARAM is unsigned.
    if (CurrentRun->trace)
        std::fprintf(CurrentRun->trace, "progress %d %d\n", int(int32_t(wParam)), int(int32_t(lParam)));
    if (CurrentRun->showProgress) ShowProgress(*CurrentRun, wParam, lParam);
}

std::FILE* OpenTrace(const std::optional<std::string>& traceFile) {
    if (!traceFile) return nullptr;
    if (*traceFile == "-") return stdout;
    std::FILE* trace = std::fopen(traceFile->c_str(), "wb");
    if (!trace) throw HostError(*traceFile + ": cannot write the trace");
    return trace;
}

void CloseTrace(std::FILE* trace, const std::string& name) {
    if (!trace) return;
    // Buffered text may reach the disk only here, so the result of the flush or close is what
    // reveals a full disk. stdout is flushed but stays open for the rest of the process.
    const bool failed = trace == stdout ? std::fflush(trace) != 0 : std::fclose(trace) != 0;
    if (failed) throw HostError(name + ": cannot write the trace");
}

}  // namespace

int RunCommand(const RunArguments& arguments) {
    const PluginModule plugin = LoadPlugin(LocatePlugin(arguments.plugin));
    Image image = ReadImage(arguments.input);
    // An output of an unknown type is refused before the filter runs.
    ImageFormatOf(arguments.output);
    const std::string settingsDir =
        arguments.settingsDir ? *arguments.settingsDir : backend::DefaultSettingsDirectory();

    // Both switches act on the loaded module, so they come after LoadPlugin and before the filter
    // is called.
    if (arguments.failAlloc) backend::FailGlobalAlloc(plugin.module.get());
    if (arguments.escapeAfter) backend::EscapeDownFromCall(plugin.module.get(), *arguments.escapeAfter);

    // The trace is opened only after the plug-in and the image have loaded, so a failure there
    // leaves an existing trace file untouched.
    RunState run{&image, OpenTrace(arguments.traceFile), backend::StderrIsTerminal(), -1};
    CurrentRun = &run;
    const ImageExtent extent{image.width, image.height};
    // FilterProc takes the addresses of these pointers, putRow before getRow, so they need to be
    // variables that live through the call.
    RowProc putRow = PutRow;
    RowProc getRow = GetRow;
    HWND window = backend::CreateHostWindow(OnMessage);
    const int32_t result = plugin.proc(window, &extent, &putRow, &getRow, settingsDir.c_str());
    backend::DestroyHostWindow(window);
    // Wipes a bar that the filter left behind without sending kProgressDone.
    if (run.showProgress) ShowProgress(run, kProgressDone, 0);
    CurrentRun = nullptr;
    if (run.trace) std::fprintf(run.trace, "result %d\n", int(result));
    // Closed before the result is judged, so a refused run still has a full trace. A trace that
    // cannot be written throws here, before the output image is touched.
    CloseTrace(run.trace, arguments.traceFile.value_or(""));

    if (result != 1) {
        std::fprintf(stderr, "ormel-host: %s: the filter did not run (FilterProc returned %d)\n",
                     plugin.path.string().c_str(), int(result));
        return 3;
    }
    WriteImage(image, arguments.output);
    return 0;
}
