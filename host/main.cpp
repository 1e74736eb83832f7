// ormel-host: the command line. Parses a command and hands it to its
// implementation; exit status 2 for usage and file errors.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/commands.h"
#include "host/host_error.h"

namespace {

const char kUsage[] =
    "usage: ormel-host info PLUGIN | list [DIR] | run PLUGIN IN OUT [--settings-dir DIR] "
    "[--trace FILE] [--fail-alloc] [--escape-after N]";

struct UsageError : HostError {
    using HostError::HostError;
};

int PositiveNumber(const std::string& text, const std::string& option) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 1 || value > 0x7FFFFFFF)
        throw UsageError(option + " needs a whole number of at least 1, not \"" + text + "\"");
    return int(value);
}

RunArguments ParseRun(const std::vector<std::string>& words) {
    RunArguments arguments;
    std::vector<std::string> positional;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 == words.size()) throw UsageError(word + " needs a value");
            return words[++i];
        };
        if (word == "--settings-dir") arguments.settingsDir = value();
        else if (word == "--trace") arguments.traceFile = value();
        else if (word == "--fail-alloc") arguments.failAlloc = true;
        else if (word == "--escape-after") arguments.escapeAfter = PositiveNumber(value(), word);
        else if (word.size() > 1 && word[0] == '-' && word[1] == '-') throw UsageError("unknown option " + word);
        else positional.push_back(word);
    }
    if (positional.size() != 3) throw UsageError("run takes PLUGIN IN OUT");
    arguments.plugin = positional[0];
    arguments.input = positional[1];
    arguments.output = positional[2];
    return arguments;
}

int Dispatch(const std::vector<std::string>& words) {
    if (words.empty()) throw UsageError("no command");
    const std::string& command = words[0];
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    if (command == "info") {
        if (rest.size() != 1) throw UsageError("info takes PLUGIN");
        return InfoCommand(rest[0]);
    }
    if (command == "list") {
        if (rest.size() > 1) throw UsageError("list takes at most DIR");
        return ListCommand(rest.empty() ? std::string() : rest[0]);
    }
    if (command == "run") return RunCommand(ParseRun(rest));
    throw UsageError("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
    backend::PrepareProcess();
    try {
        return Dispatch(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "ormel-host: %s; %s\n", error.what(), kUsage);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ormel-host: %s\n", error.what());
    }
    return 2;
}
