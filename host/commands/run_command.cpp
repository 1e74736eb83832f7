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
#include "host/backends/floating_point.h"
#include "host/commands/commands.h"
#include "host/file_names.h"
#include "host/commands/run_batch.h"
#include "host/host_error.h"
#include "host/images/image_file.h"
#include "host/images/system_calls.h"
#include "host/images/whole_file.h"
#include "host/backends/plugin_module.h"
#include "host/records/record_layouts.h"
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
    // Which rows of the image putRow has handed back, and how many.
    std::vector<bool> rowsBack = {};
    int32_t rowsBackCount = 0;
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
    if (span && !CurrentRun->rowsBack[size_t(row)]) {
        CurrentRun->rowsBack[size_t(row)] = true;
        ++CurrentRun->rowsBackCount;
    }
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

// The trace goes to standard output, or to a temporary beside its file that
// replaces the file once the run is over, so that a run that fails leaves
// the former trace as it was.
struct Trace {
    std::optional<NewFile> file;
    std::FILE* stream = nullptr;

    Trace() = default;
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;
    ~Trace() {
        if (file && file->file) DiscardNewFile(*file);
    }
};

std::string TraceName(const std::string& traceFile) {
    return traceFile == "-" ? "standard output" : traceFile;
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

// The trace's lines reach its file before an output is written, so that a
// trace that cannot be written leaves no output.
void FlushTrace(const RunContext& context) {
    if (context.trace && (std::fflush(context.trace) != 0 || std::ferror(context.trace)))
        throw HostError(TraceName(*context.arguments.traceFile) + ": cannot write the trace");
}

// The folder whose settings the plug-in reads, or nothing when no default
// folder can be named. When the plug-in will run on its defaults for want
// of it, one line says so: always for a folder the user named, for the
// default folder only when the plug-in keeps settings (`layout`, when the
// host knows it).
std::optional<std::string> FolderToRead(const std::optional<std::string>& dir, const RecordLayout* layout) {
    const bool keepsSettings = layout != nullptr;
    std::string folder;
    try {
        folder = SettingsFolder(dir);
    } catch (const HostError& error) {
        if (keepsSettings) std::fprintf(stderr, "ormel-host: %s; the defaults are used\n", error.what());
        return std::nullopt;
    }
    if (dir || keepsSettings) NoteUnreadableFolder(folder, layout);
    return folder;
}

// The folder handed to the plug-in, named in UTF-8 as workers are handed
// it. One of the run's own, where it needs one, is empty for the defaults
// or holds the record with the run's changes, and is removed with
// everything in it when the run is over.
struct RunSettings {
    std::string folder;
    std::filesystem::path temporary;
    std::filesystem::path record;

    RunSettings() = default;
    RunSettings(const RunSettings&) = delete;
    RunSettings& operator=(const RunSettings&) = delete;
    ~RunSettings() {
        if (temporary.empty()) return;
        std::error_code error;
        std::filesystem::remove_all(temporary, error);
        ForgetTemporary(record);
        ForgetTemporary(temporary);
    }
};

void PrepareRunSettings(RunSettings& settings, const RunArguments& arguments,
                        const PluginModule& plugin) {
    // Changes need a layout that the host knows; a run without them only
    // asks whether the plug-in keeps settings.
    const RecordLayout* layout = arguments.assignments.empty() ? RecordLayoutFor(SettingsFileNameOf(plugin.path))
                                                               : &SettingsLayoutOf(plugin.path);
    const std::optional<std::string> folder = FolderToRead(arguments.settingsDir, layout);
    if (folder && arguments.assignments.empty()) {
        settings.folder = *folder;
        return;
    }
    settings.temporary = CreateTemporaryFolder();
    RememberTemporary(settings.temporary, true);
    settings.folder = NameOf(settings.temporary / "");
    if (arguments.assignments.empty()) return;
    LoadedRecord record = LoadRecord(*layout, PathOf(folder.value_or(settings.folder) + layout->settingsFileName));
    for (const std::string& assignment : arguments.assignments)
        AssignField(*layout, record.bytes, assignment);
    settings.record = settings.temporary / layout->settingsFileName;
    RememberTemporary(settings.record, false);
    SaveRecord(record.bytes, settings.record);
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
                 const std::optional<ImageFormat>& format, const ImageWriteOptions& options) {
    if (output != "-") {
        WriteImage(image, PathOf(output), options);
        return;
    }
    WriteImageTo(stdout, image, *format, "standard output", options);
}

// A run never writes over its input, whatever link leads from one to the
// other.
void RefuseOwnInput(const std::string& input, const std::filesystem::path& output) {
    std::error_code error;
    if (input != "-" && std::filesystem::equivalent(PathOf(input), output, error))
        throw HostError(NameOf(output) + ": would replace its own input");
}

// One file, whatever link leads from one name to the other, or one name of a
// file not yet made, as the file system compares names.
bool SameFile(const std::filesystem::path& one, const std::filesystem::path& other) {
    std::error_code error;
    if (std::filesystem::equivalent(one, other, error)) return true;
    const auto key = [](const std::filesystem::path& path) {
        std::error_code ignored;
        return backend::FileNameKey(NameOf(std::filesystem::absolute(path, ignored).lexically_normal()));
    };
    return key(one) == key(other);
}

// The trace is a regular file, if it exists, and replaces no input or output
// of the run; refused before any file is written.
void CheckTraceFile(const std::optional<std::string>& traceFile, const std::vector<RunPair>& files) {
    if (!traceFile || *traceFile == "-") return;
    const std::filesystem::path trace = PathOf(*traceFile);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(trace, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw HostError(*traceFile + ": the trace is not a regular file");
    for (const auto& [input, output] : files) {
        if (input != "-" && SameFile(PathOf(input), trace))
            throw HostError(*traceFile + ": the trace would replace an input");
        if (output != "-" && SameFile(PathOf(output), trace))
            throw HostError(*traceFile + ": the trace would replace an output");
    }
}

// Each input, its wildcards expanded, with its output: OUT, or the input's
// name inside the output folder, of the --format type when one is given.
// An output of an unknown type, or of another type than --format says, is
// refused before any filter runs.
std::vector<RunPair> RunFiles(const RunArguments& arguments, const std::vector<std::string>& inputs,
                              const std::optional<ImageFormat>& format) {
    namespace fs = std::filesystem;
    if (!arguments.outDir) {
        if (inputs.size() > 1)
            throw HostError(arguments.inputs[0] + ": " + std::to_string(inputs.size()) +
                            " files match, and OUT is one file (several inputs need --out-dir)");
        const std::string& input = inputs[0];
        const std::string& output = arguments.output;
        if (output == "-") return {{input, output}};
        const ImageFormat named = ImageFormatOf(PathOf(output));
        // With a file for IN, --format can only mean the type of OUT.
        if (format && *format != named && input != "-")
            throw HostError(output + ": --format " + *arguments.format + " disagrees with the extension " +
                            NameOf(PathOf(output).extension()));
        RefuseOwnInput(input, PathOf(output));
        return {{input, output}};
    }
    std::vector<RunPair> files;
    std::set<std::string> names;
    for (const std::string& input : inputs) {
        if (input == "-") throw HostError("standard input has no name for --out-dir");
        fs::path name = PathOf(input).filename();
        if (format) name.replace_extension(ImageExtension(*format));
        const fs::path output = PathOf(*arguments.outDir) / name;
        ImageFormatOf(output);
        if (!names.insert(backend::FileNameKey(NameOf(name))).second)
            throw HostError(NameOf(output) + ": the output of two inputs");
        RefuseOwnInput(input, output);
        files.emplace_back(input, NameOf(output));
    }
    return files;
}

// FilterProc under the floating-point state the run asks for.
int32_t ProcUnder(const RunArguments& arguments, const PluginModule& plugin, HWND window,
                  const ImageExtent& extent, RowProc& putRow, RowProc& getRow, const std::string& folder) {
    if (!arguments.hostileFloatingPoint) return plugin.proc(window, &extent, &putRow, &getRow, folder.c_str());
    const FloatingPointControl before = MakeFloatingPointHostile();
    const int32_t result = plugin.proc(window, &extent, &putRow, &getRow, folder.c_str());
    RestoreFloatingPoint(before);
    return result;
}

// Why a run that FilterProc ended did not filter the whole picture, or
// nothing when it did: a failure it returned, or fewer rows handed back
// than the picture has, as Dim and Softly hand back when Escape stops them
// (the paint program keeps what it got; a command line writes no half
// picture).
std::optional<std::string> Unfinished(int32_t result, const RunState& run, const PluginModule& plugin,
                                      const std::string& input) {
    const std::string shown = input == "-" ? "standard input" : input;
    if (result != 1)
        return NameOf(plugin.path) + ": the filter did not run on " + shown + " (FilterProc returned " +
               std::to_string(result) + ")";
    if (run.rowsBackCount < run.image->height)
        return shown + ": stopped by Escape after row " + std::to_string(run.rowsBackCount) + " of " +
               std::to_string(run.image->height);
    return std::nullopt;
}

}  // namespace

int RunFile(const RunContext& context, const RunPair& file) {
    const RunArguments& arguments = context.arguments;
    const PluginModule& plugin = context.plugin;
    const auto& [input, output] = file;
    // Every file meets the injected failures from its first call on, as in
    // a run of its own.
    if (arguments.failAlloc) backend::FailGlobalAlloc(plugin.module.get());
    if (arguments.escapeAfter) backend::EscapeDownFromCall(plugin.module.get(), *arguments.escapeAfter);
    Image image;
    RunState run{&image, context.trace, backend::StderrIsTerminal(), -1, nullptr};
    const BarCleared cleared{run};
    image = ReadInput(input, context.format, {arguments.maxPixels, FileProgress(run, "read")});
    run.rowsBack.assign(size_t(image.height), false);
    CurrentRun = &run;
    const ImageExtent extent{image.width, image.height};
    RowProc putRow = PutRow;
    RowProc getRow = GetRow;
    HWND window = backend::CreateHostWindow(OnMessage);
    const int32_t result = ProcUnder(arguments, plugin, window, extent, putRow, getRow, context.pluginFolder);
    backend::DestroyHostWindow(window);
    CurrentRun = nullptr;
    if (context.trace) std::fprintf(context.trace, "result %d\n", int(result));

    if (const std::optional<std::string> unfinished = Unfinished(result, run, plugin, input)) {
        std::fprintf(stderr, "ormel-host: %s\n", unfinished->c_str());
        return 3;
    }
    FlushTrace(context);
    WriteOutput(image, output, context.format,
                {arguments.jpegQuality.value_or(kDefaultJpegQuality), FileProgress(run, "write"),
                 arguments.pngCompression.value_or(PngCompression::Fast)});
    return 0;
}

int RunCommand(const RunArguments& arguments) {
    const PluginModule plugin = LoadPlugin(LocatePlugin(arguments.plugin));
    const std::optional<ImageFormat> format =
        arguments.format ? std::optional(ImageFormatNamed(*arguments.format)) : std::nullopt;
    // A worker's batch has made its checks and its settings folder.
    if (arguments.batchWorker) {
        const std::string folder = SettingsFolder(arguments.settingsDir);
        return ServeBatch({arguments, plugin, folder, PluginFolderName(PathOf(folder)), format, nullptr});
    }
    const auto files = RunFiles(arguments, backend::ExpandWildcards(arguments.inputs), format);
    CheckTraceFile(arguments.traceFile, files);
    // --quality belongs to JPEG outputs, --png-compression to PNG ones.
    bool jpegOutput = false, pngOutput = false;
    for (const auto& [input, output] : files) {
        const ImageFormat written = output == "-" ? *format : ImageFormatOf(PathOf(output));
        jpegOutput |= written == ImageFormat::Jpeg;
        pngOutput |= written == ImageFormat::Png;
    }
    if (arguments.jpegQuality && !jpegOutput) throw HostError("--quality: no output of this run is a JPEG file");
    if (arguments.pngCompression && !pngOutput)
        throw HostError("--png-compression: no output of this run is a PNG file");
    RunSettings settings;
    PrepareRunSettings(settings, arguments, plugin);
    if (arguments.outDir) CreateFolders(*arguments.outDir, "cannot create the folder");

    Trace trace;
    OpenTrace(trace, arguments.traceFile);
    const RunContext context{arguments, plugin, settings.folder, PluginFolderName(PathOf(settings.folder)),
                             format, trace.stream};
    const int status = files.size() > 1 ? RunBatch(context, files) : RunFile(context, files[0]);
    CloseTrace(trace, arguments.traceFile);
    return status;
}
