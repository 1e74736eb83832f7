/*
 * Pairs each input with its output before any file is written. Without an output folder there is
 * one pair, its output taken as given; with one, each output's name is built from its input's.
 * Either way, an output that is a file is checked against its own input, and the first refusal
 * throws, so the caller gets the full list or nothing.
 */
#include "host/commands/run_files.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "host/backends/backend.h"
#include "host/file_names.h"
#include "host/host_error.h"

namespace fs = std::filesystem;

// A run never writes over its input, whatever link leads from one to the
// other.
static void RefuseOwnInput(const std::string& input, const fs::path& output) {
    std::error_code error;
    // An output that does not exist yet sets the error and compares as false, so it passes.
    if (input != "-" && fs::equivalent(PathOf(input), output, error))
        throw HostError(NameOf(output) + ": would replace its own input");
}

std::vector<RunPair> RunFiles(const RunArguments& arguments, const std::vector<std::string>& inputs,
                              const std::optional<ImageFormat>& format) {
    if (!arguments.outDir) {
        if (inputs.size() > 1)
            throw HostError(arguments.inputs[0] + ": " + std::to_string(inputs.size()) +
                            " files match, and OUT is one file (several inputs need --out-dir)");
        const std::string& input = inputs[0];
        const std::string& output = arguments.output;
        // Standard output has neither an extension to check nor a file to replace.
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
        // Called only for its refusal of an unknown extension; the format is not needed here.
        ImageFormatOf(output);
        // Inputs from different folders can meet here: a/x.png and b/x.png both give x.png.
        if (!names.insert(backend::FileNameKey(NameOf(name))).second)
            throw HostError(NameOf(output) + ": the output of two inputs");
        RefuseOwnInput(input, output);
        files.emplace_back(input, NameOf(output));
    }
    return files;
}
