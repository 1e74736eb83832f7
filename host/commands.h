// The host's commands. Each returns the exit status; usage and file errors
// are thrown as HostError.
#pragma once

#include <optional>
#include <string>

int InfoCommand(const std::string& plugin);

// `dir` empty: the folder beside the executable.
int ListCommand(const std::string& dir);

struct RunArguments {
    std::string plugin;
    std::string input;
    std::string output;
    std::optional<std::string> settingsDir;
    // "-" for standard output.
    std::optional<std::string> traceFile;
    bool failAlloc = false;
    // Escape reads as down from this poll on.
    std::optional<int> escapeAfter;
};

int RunCommand(const RunArguments& arguments);

struct OptionsArguments {
    std::string plugin;
    std::optional<std::string> settingsDir;
    // None: the dialog is shown to the user.
    std::optional<std::string> scriptFile;
};

int OptionsCommand(const OptionsArguments& arguments);
