// One FilterProc call over an image: the host's side of the row callbacks
// and of the progress messages, and the trace that records them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/backends/plugin_module.h"
#include "host/commands/progress_bar.h"
#include "host/commands/run_files.h"
#include "host/files/whole_file.h"
#include "host/images/image_file.h"

// What FilterProc did with the image.
struct FilterOutcome {
    int32_t result;
    // How many of the image's rows putRow handed back.
    int32_t rowsBack;
};

// FilterProc over `image`, in place, with `pluginFolder` as the folder of
// its settings file and, with `hostileFloatingPoint`, every floating-point
// exception unmasked and rounding toward +infinity. Each callback and
// message, and the result, goes to `trace` unless it is null; the progress
// messages move `bar`.
FilterOutcome CallFilterProc(const PluginModule& plugin, Image& image, const std::string& pluginFolder,
                             bool hostileFloatingPoint, std::FILE* trace, ProgressBar& bar);

// FilterProc over rows streamed from `reader` to `writer`, which hold a few
// rows at a time, for a plug-in that asks for the rows top to bottom and
// hands each back once in the same order, as the frame's drivers do. Once it
// returns, the rest of the input is read; then a failure of the decoder or
// the encoder is thrown, and a call out of that order is refused with a
// HostError that names `input`.
FilterOutcome StreamFilterProc(const PluginModule& plugin, ImageRowReader& reader, ImageRowWriter& writer,
                               const std::string& pluginFolder, bool hostileFloatingPoint, std::FILE* trace,
                               ProgressBar& bar, const std::string& input);

// The trace (--trace FILE) goes to standard output for "-", or to a
// temporary beside its file that replaces the file once the run is over,
// so that a run that fails leaves the former trace as it was.
struct Trace {
    std::optional<NewFile> file;
    // Null when no trace was asked for.
    std::FILE* stream = nullptr;

    Trace() = default;
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;
    ~Trace();
};

// The trace is a regular file, if it exists, and replaces no input or output
// of the run; a HostError before any file is written.
void CheckTraceFile(const std::optional<std::string>& traceFile, const std::vector<RunPair>& files);

void OpenTrace(Trace& trace, const std::optional<std::string>& traceFile);

// Puts the trace in place; throws HostError when it cannot be written.
void CloseTrace(Trace& trace, const std::optional<std::string>& traceFile);

// The trace's lines reach its file before an output is written, so that a
// trace that cannot be written leaves no output: a HostError.
void FlushTrace(std::FILE* trace, const std::optional<std::string>& traceFile);
