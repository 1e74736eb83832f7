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
    // Escape reads as down from this poll on.
    std::optional<int> escapeAfter;
    // Larger inputs are refused before their pixels are allocated.
    int64_t maxPixels = kDefaultMaxPixels;
    // The quality of JPEG outputs, when given.
    std::optional<int> jpegQuality;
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
