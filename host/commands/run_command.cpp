// `run`: one FilterProc call over an image file, the host's side of the row
// callbacks, the progress window and the trace.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "host/backends/backend.h"
#include "host/commands/commands.h"
#include "host/file_names.h"
#include "host/host_error.h"
#include "host/images/image_file.h"
#include "host/images/system_calls.h"
#include "host/images/whole_file.h"
#include "host/backends/plugin_module.h"
#include "host/records/record_text.h"
#include "host/commands/settings_folder.h"

namespace {

// What the callbacks and the progress window work on during one FilterProc
// call; RowProc has no context argument.
struct RunState {
    Image* image;
    // Null when no trace was asked for.
    std::FILE* trace;
    bool showProgress;
    // -1 when no bar is shown.
    int shownPercent;
    const char* shownStage;
};

RunState* CurrentRun = nullptr;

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

// "STAGE [####    ]  40%", redrawn when the percentage or the stage changes.
void ShowProgress(RunState& run, const char* stage, int percent) {
    const int shown = std::clamp(percent, 0, 100);
    if (shown == run.shownPercent && stage == run.shownStage) return;
    run.shownPercent = shown;
    run.shownStage = stage;
    const int filled = shown * kBarWidth / 100;
    std::fprintf(stderr, "\r%-7s [%s%*s] %3d%%", stage, std::string(size_t(filled), '#').c_str(),
                 kBarWidth - filled, "", shown);
}

void ClearProgress(RunState& run) {
    if (run.shownPercent >= 0) std::fprintf(stderr, "\r%*s\r", kBarWidth + 16, "");
    run.shownPercent = -1;
    run.shownStage = nullptr;
}

void OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kProgressMessage) return;
    if (CurrentRun->trace)
        std::fprintf(CurrentRun->trace, "progress %d %d\n", int(int32_t(wParam)), int(int32_t(lParam)));
    if (!CurrentRun->showProgress) return;
    if (wParam == kProgressDone) ClearProgress(*CurrentRun);
    else ShowProgress(*CurrentRun, "filter", int(std::clamp<LPARAM>(lParam, 0, 100)));
}

std::FILE* OpenTrace(const std::optional<std::string>& traceFile) {
    if (!traceFile) return nullptr;
    if (*traceFile == "-") return stdout;
    std::FILE* trace = OpenFileToWrite(PathOf(*traceFile));
    if (!trace) throw HostError(*traceFile + ": cannot write the trace");
    return trace;
}

void CloseTrace(std::FILE* trace, const std::string& name) {
    if (!trace) return;
    const bool failed = trace == stdout ? std::fflush(trace) != 0 : std::fclose(trace) != 0;
    if (failed) throw HostError(name + ": cannot write the trace");
}

// A settings folder of the run's own, holding the record with the run's
// changes; removed with everything in it when the run is over.
struct RunSettings {
    // As the plug-in is given it.
    std::string folder;
    std::filesystem::path temporary;

    RunSettings() = default;
    RunSettings(const RunSettings&) = delete;
    RunSettings& operator=(const RunSettings&) = delete;
    ~RunSettings() {
        std::error_code error;
        if (!temporary.empty()) std::filesystem::remove_all(temporary, error);
    }
};

void PrepareRunSettings(RunSettings& settings, const RunArguments& arguments,
                        const PluginModule& plugin) {
    const std::string folder = SettingsFolder(arguments.settingsDir);
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(PathOf(folder), error))
        std::fprintf(stderr, "ormel-host: no settings folder %s; the defaults are used\n",
                     folder.c_str());
    if (arguments.assignments.empty()) {
        settings.folder = PluginFolderName(PathOf(folder));
        return;
    }
    const RecordLayout& layout = SettingsLayoutOf(plugin.path);
    LoadedRecord record = LoadRecord(layout, PathOf(folder + layout.settingsFileName));
    for (const std::string& assignment : arguments.assignments)
        AssignField(layout, record.bytes, assignment);
    settings.temporary = CreateTemporaryFolder();
    settings.folder = PluginFolderName(settings.temporary);
    SaveRecord(record.bytes, settings.temporary / layout.settingsFileName);
}

// Whatever ends the work on one file leaves no bar behind for the next
// line, an error's included.
struct BarCleared {
    RunState& run;
    ~BarCleared() { ClearProgress(run); }
};

// The bar on a terminal while a file is read or written, as for the filter.
ImageProgress FileProgress(RunState& run, const char* stage) {
    if (!run.showProgress) return {};
    return [&run, stage](int64_t done, int64_t total) {
        ShowProgress(run, stage, int(done * 100 / std::max<int64_t>(total, 1)));
    };
}

// The run's files: standard input and output stand for "-".
Image ReadInput(const std::string& input, const std::optional<ImageFormat>& format,
                const ImageReadOptions& options) {
    if (input != "-") return ReadImage(PathOf(input), options);
    return ReadImageFrom(stdin, *format, "standard input", options);
}

void WriteOutput(const Image& image, const std::string& output,
                 const std::optional<ImageFormat>& format, const ImageProgress& progress) {
    if (output != "-") {
        WriteImage(image, PathOf(output), progress);
        return;
    }
    WriteImageTo(stdout, image, *format, "standard output", progress);
}

// Each input, its wildcards expanded, with its output: OUT, or the input's
// name inside the output folder, of the --format type when one is given.
std::vector<std::pair<std::string, std::string>> RunFiles(const RunArguments& arguments,
                                                          const std::vector<std::string>& inputs,
                                                          const std::optional<ImageFormat>& format) {
    namespace fs = std::filesystem;
    if (!arguments.outDir) {
        if (inputs.size() > 1)
            throw HostError(arguments.inputs[0] + ": " + std::to_string(inputs.size()) +
                            " files match, and OUT is one file (several inputs need --out-dir)");
        return {{inputs[0], arguments.output}};
    }
    std::vector<std::pair<std::string, std::string>> files;
    std::set<std::string> names;
    for (const std::string& input : inputs) {
        if (input == "-") throw HostError("standard input has no name for --out-dir");
        fs::path name = PathOf(input).filename();
        if (format) name.replace_extension(ImageExtension(*format));
        const fs::path output = PathOf(*arguments.outDir) / name;
        if (!names.insert(backend::FileNameKey(NameOf(name))).second)
            throw HostError(NameOf(output) + ": the output of two inputs");
        std::error_code error;
        if (fs::equivalent(PathOf(input), output, error))
            throw HostError(NameOf(output) + ": would replace its own input");
        files.emplace_back(input, NameOf(output));
    }
    return files;
}

}  // namespace

int RunCommand(const RunArguments& arguments) {
    const PluginModule plugin = LoadPlugin(LocatePlugin(arguments.plugin));
    std::optional<ImageFormat> format;
    if (arguments.format) format = ImageFormatNamed(*arguments.format);
    const auto files = RunFiles(arguments, backend::ExpandWildcards(arguments.inputs), format);
    // An output of an unknown type is refused before any filter runs.
    for (const auto& [input, output] : files)
        if (output != "-") ImageFormatOf(PathOf(output));
    RunSettings settings;
    PrepareRunSettings(settings, arguments, plugin);
    if (arguments.outDir) std::filesystem::create_directories(PathOf(*arguments.outDir));

    if (arguments.failAlloc) backend::FailGlobalAlloc(plugin.module.get());
    if (arguments.escapeAfter) backend::EscapeDownFromCall(plugin.module.get(), *arguments.escapeAfter);
    std::FILE* trace = OpenTrace(arguments.traceFile);
    for (const auto& [input, output] : files) {
        Image image;
        RunState run{&image, trace, backend::StderrIsTerminal(), -1, nullptr};
        const BarCleared cleared{run};
        image = ReadInput(input, format, {arguments.maxPixels, FileProgress(run, "read")});
        CurrentRun = &run;
        const ImageExtent extent{image.width, image.height};
        RowProc putRow = PutRow;
        RowProc getRow = GetRow;
        HWND window = backend::CreateHostWindow(OnMessage);
        const int32_t result = plugin.proc(window, &extent, &putRow, &getRow, settings.folder.c_str());
        backend::DestroyHostWindow(window);
        CurrentRun = nullptr;
        if (trace) std::fprintf(trace, "result %d\n", int(result));

        if (result != 1) {
            CloseTrace(trace, arguments.traceFile.value_or(""));
            std::fprintf(stderr, "ormel-host: %s: the filter did not run on %s (FilterProc returned %d)\n",
                         NameOf(plugin.path).c_str(), input.c_str(), int(result));
            return 3;
        }
        WriteOutput(image, output, format, FileProgress(run, "write"));
    }
    CloseTrace(trace, arguments.traceFile.value_or(""));
    return 0;
}
