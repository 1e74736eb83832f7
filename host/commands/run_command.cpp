// `run`: the plug-in's FilterProc over each input file, its output written
// only when the filter ran over the whole picture.
#include <filesystem>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/backends/backend.h"
#include "host/backends/plugin_module.h"
#include "host/commands/commands.h"
#include "host/commands/filter_call.h"
#include "host/commands/progress_bar.h"
#include "host/commands/run_batch.h"
#include "host/commands/run_files.h"
#include "host/commands/settings_folder.h"
#include "host/file_names.h"
#include "host/files/system_calls.h"
#include "host/files/whole_file.h"
#include "host/host_error.h"
#include "host/host_message.h"
#include "host/images/image_file.h"

namespace {

// The run's output: standard output stands for "-".
void WriteOutput(const Image& image, const std::string& output,
                 const std::optional<ImageFormat>& format, const ImageWriteOptions& options) {
    if (output != "-") {
        WriteImage(image, PathOf(output), options);
        return;
    }
    WriteImageTo(stdout, image, *format, "standard output", options);
}

// Why a run that FilterProc ended did not filter the whole picture, or
// nothing when it did: a failure it returned, or fewer rows handed back
// than the picture has, as Dim and Softly hand back when Escape stops them
// (the paint program keeps what it got; a command line writes no half
// picture).
std::optional<std::string> Unfinished(const FilterOutcome& outcome, int32_t height, const PluginModule& plugin,
                                      const std::string& input) {
    const std::string shown = input == "-" ? "standard input" : input;
    if (outcome.result != 1)
        return NameOf(plugin.path) + ": the filter did not run on " + shown + " (FilterProc returned " +
               std::to_string(outcome.result) + ")";
    if (outcome.rowsBack < height)
        return shown + ": stopped by Escape after row " + std::to_string(outcome.rowsBack) + " of " +
               std::to_string(height);
    return std::nullopt;
}

}  // namespace

namespace {

// Whether the rows go from the input's decoder through the plug-in to the
// output's encoder, or the picture is held whole: standard output takes a
// whole picture, as a run that fails must leave nothing there, and a PNG
// output whose input may carry texts after its pixels, as they are written
// before the output's.
bool StreamsRows(const RunArguments& arguments, const std::string& output, ImageFormat outputFormat,
                 const ImageLayout& layout) {
    if (arguments.wholePicture || output == "-") return false;
    return !(outputFormat == ImageFormat::Png && layout.extras.from == ImageFormat::Png && layout.extrasFollow);
}

// The streamed run: the output's temporary is written as the rows come back
// and replaces OUT only when every row came back.
int StreamFile(const RunContext& context, ImageRowReader& reader, const std::string& input,
               const std::string& output, const ImageWriteOptions& options, ProgressBar& bar) {
    const RunArguments& arguments = context.arguments;
    const std::filesystem::path path = PathOf(output);
    NewFile written = CreateFileBeside(path, "cannot write");
    const DiscardedUncommitted discarded{written};
    ImageRowWriter writer =
        CreateImageRows(written.file, ImageFormatOf(path), reader.layout, NameOf(path), options, true);
    const std::string shown = input == "-" ? "standard input" : input;
    const FilterOutcome outcome = StreamFilterProc(context.plugin, reader, writer, context.pluginFolder,
                                                   arguments.hostileFloatingPoint, context.trace, bar, shown);
    if (const std::optional<std::string> unfinished =
            Unfinished(outcome, reader.layout.height, context.plugin, input)) {
        PrintHostMessage(*unfinished);
        return 3;
    }
    FlushTrace(context.trace, arguments.traceFile);
    FinishImageRows(writer);
    CommitNewFile(written, "cannot write");
    return 0;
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
    ProgressBar bar{backend::StderrIsTerminal()};
    const BarCleared cleared{bar};

    const bool standardInput = input == "-";
    const ImageFormat inputFormat = standardInput ? *context.format : ImageFormatOf(PathOf(input));
    const ClosedFile opened{standardInput ? nullptr : OpenImageFile(PathOf(input))};
    const ImageReadOptions readOptions{arguments.maxPixels, FileProgress(bar, "read")};
    ImageRowReader reader = OpenImageRows(standardInput ? stdin : opened.file, inputFormat,
                                          standardInput ? "standard input" : NameOf(PathOf(input)), readOptions);
    const ImageFormat outputFormat = output == "-" ? *context.format : ImageFormatOf(PathOf(output));
    const int quality = arguments.jpegQuality.value_or(kDefaultJpegQuality);
    const PngCompression compression = arguments.pngCompression.value_or(PngCompression::Fast);
    if (StreamsRows(arguments, output, outputFormat, reader.layout))
        return StreamFile(context, reader, input, output, {quality, nullptr, compression}, bar);

    Image image = ReadWholeImage(reader, readOptions);
    const FilterOutcome outcome = CallFilterProc(plugin, image, context.pluginFolder,
                                                 arguments.hostileFloatingPoint, context.trace, bar);
    if (const std::optional<std::string> unfinished = Unfinished(outcome, image.height, plugin, input)) {
        PrintHostMessage(*unfinished);
        return 3;
    }
    FlushTrace(context.trace, arguments.traceFile);
    WriteOutput(image, output, context.format, {quality, FileProgress(bar, "write"), compression});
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
    RunSettingsFolder settings;
    PrepareRunSettings(settings, arguments.settingsDir, arguments.assignments, plugin.path);
    if (arguments.outDir) CreateFolders(*arguments.outDir, "cannot create the folder");

    Trace trace;
    OpenTrace(trace, arguments.traceFile);
    const RunContext context{arguments, plugin, settings.folder, PluginFolderName(PathOf(settings.folder)),
                             format, trace.stream};
    const int status = files.size() > 1 ? RunBatch(context, files) : RunFile(context, files[0]);
    CloseTrace(trace, arguments.traceFile);
    return status;
}
