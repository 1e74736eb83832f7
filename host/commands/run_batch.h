// What `run` does for each file, and its batches of several: what
// run_command.cpp and run_batch.cpp share.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/backends/plugin_module.h"
#include "host/commands/commands.h"
#include "host/commands/run_files.h"
#include "host/images/image_file.h"

// What every file of a run shares.
struct RunContext {
    const RunArguments& arguments;
    const PluginModule& plugin;
    // The host's name of the settings folder, handed on to workers.
    std::string settingsFolder;
    // As the plug-in prefixes it to its settings file's name.
    std::string pluginFolder;
    std::optional<ImageFormat> format;
    // Null when no trace was asked for.
    std::FILE* trace;
};

// Reads the input, runs the filter over it and writes the output: 0, or 3
// with a line on standard error when the filter did not run. Throws
// HostError when a file cannot be read or written.
int RunFile(const RunContext& context, const RunPair& file);

// Several files: one after another in this process with one job, else
// spread over worker processes.
int RunBatch(const RunContext& context, const std::vector<RunPair>& files);

// A batch's worker: runs each file that standard input names and answers
// with its exit status on standard output, until standard input ends.
int ServeBatch(const RunContext& context);
