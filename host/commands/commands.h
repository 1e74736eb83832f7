// The host's commands. Each returns the exit status; usage and file errors
// are thrown as HostError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/images/image_file.h"

int InfoCommand(const std::string& plugin);

// `dir` empty: the folder beside the executable.
int ListCommand(const std::string& dir);

struct RunArguments {
    std::string plugin;
    // "-" for standard input.
    std::vector<std::string> inputs;
    // With one input and no outDir: the output file, "-" for standard output.
    std::string output;
    // Each input's output goes here, named after the input.
    std::optional<std::string> outDir;
    // The type of standard input and output, and of the outputs in outDir.
    std::optional<std::string> format;
    std::optional<std::string> settingsDir;
    // FIELD=VALUE changes of the settings for this run only.
    std::vector<std::string> assignments;
    // "-" for standard output.
    std::optional<std::string> traceFile;
    bool failAlloc = false;
    // Every floating-point exception unmasked and rounding toward +infinity
    // while the plug-in runs.
    bool hostileFloatingPoint = false;
    // The picture read whole before FilterProc and written after it, for a
    // plug-in that asks for rows out of order; else rows stream from the
    // input to the output.
    bool wholePicture = false;
    // Escape reads as down from this poll on.
    std::optional<int> escapeAfter;
    // Larger inputs are refused before their pixels are allocated.
    int64_t maxPixels = kDefaultMaxPixels;
    // Several inputs: how many run at once (none: one per processor), and
    // whether a failed input lets the others run.
    std::optional<int> jobs;
    bool keepGoing = false;
    // The process is a batch's worker, its files named on standard input.
    bool batchWorker = false;
    // The options that a batch hands on to each of its workers.
    std::vector<std::string> workerOptions;
    // The quality of JPEG outputs, when given.
    std::optional<int> jpegQuality;
    // How PNG outputs are deflated, when given.
    std::optional<PngCompression> pngCompression;
};

int RunCommand(const RunArguments& arguments);

struct OptionsArguments {
    std::string plugin;
    std::optional<std::string> settingsDir;
    // None: the dialog is shown to the user.
    std::optional<std::string> scriptFile;
};

int OptionsCommand(const OptionsArguments& arguments);

struct SettingsArguments {
    std::string plugin;
    std::optional<std::string> settingsDir;
    // None: list the settings.
    std::vector<std::string> assignments;
};

int SettingsCommand(const SettingsArguments& arguments);
