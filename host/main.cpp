// ormel-host: the command line. Parses a command and hands it to its
// implementation; exit status 2 for usage and file errors.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/commands.h"
#include "host/host_error.h"

namespace {

const char kUsage[] =
    "usage: ormel-host info PLUGIN | list [DIR] | run PLUGIN IN OUT [--settings-dir DIR] "
    "[--trace FILE] [--fail-alloc] [--escape-after N] | options PLUGIN [--settings-dir DIR] "
    "[--script FILE]";

// A mistake in the command line itself. It is a type of its own so that main can add the usage
// text, which a file error goes without.
struct UsageError : HostError {
    using HostError::HostError;
};

// The whole text must be the number: for "12x" strtol stops at the x, which is not the closing
// zero, and the text is refused. "0" and "-3" fail the lower bound.
int PositiveNumber(const std::string& text, const std::string& option) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The upper bound is the largest 32-bit int, so the cast below keeps the value.
    if (text.empty() || *end != '\0' || value < 1 || value > 0x7FFFFFFF)
        throw UsageError(option + " needs a whole number of at least 1, not \"" + text + "\"");
    return int(value);
}

// A command's words: its positional arguments and its --options, each of
// which either takes a value or stands alone.
struct CommandWords {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
};

// Sorts words by the two sets of option names that the command accepts; options may stand before,
// between or after the positional words. The caller checks how many positional words there are.
CommandWords SplitWords(const std::vector<std::string>& words,
                        const std::set<std::string>& valueOptions,
                        const std::set<std::string>& flagOptions) {
    CommandWords split;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (valueOptions.count(word)) {
            if (i + 1 == words.size()) throw UsageError(word + " needs a value");
            // The next word is taken whatever it looks like: "--trace --fail-alloc" names a trace
            // file "--fail-alloc" and sets no flag. A repeated option keeps its last value. `word`
            // still refers to the option after i has moved on.
            split.values[word] = words[++i];
        } else if (flagOptions.count(word)) {
            split.flags.insert(word);
        } else if (word.size() > 1 && word[0] == '-' && word[1] == '-') {
            // Two dashes alone are refused here as well, while "-" and "-x" count as positional
            // words.
            throw UsageError("unknown option " + word);
        } else {
            split.positional.push_back(word);
        }
    }
    return split;
}

// Tells an option that was not given from one given with an empty value, which is returned as an
// empty string.
std::optional<std::string> ValueOf(const CommandWords& split, const std::string& option) {
    const auto found = split.values.find(option);
    if (found == split.values.end()) return std::nullopt;
    return found->second;
}

// The option names appear twice, in the sets given to SplitWords and in the lookups below. One
// missing from the sets is refused as unknown before its lookup is reached.
RunArguments ParseRun(const std::vector<std::string>& words) {
    const CommandWords split =
        SplitWords(words, {"--settings-dir", "--trace", "--escape-after"}, {"--fail-alloc"});
    if (split.positional.size() != 3) throw UsageError("run takes PLUGIN IN OUT");
    RunArguments arguments;
    arguments.plugin = split.positional[0];
    arguments.input = split.positional[1];
    arguments.output = split.positional[2];
    arguments.settingsDir = ValueOf(split, "--settings-dir");
    arguments.traceFile = ValueOf(split, "--trace");
    arguments.failAlloc = split.flags.count("--fail-alloc") != 0;
    // Without the option, escapeAfter keeps the value that RunArguments starts with.
    if (const auto escapeAfter = ValueOf(split, "--escape-after"))
        arguments.escapeAfter = PositiveNumber(*escapeAfter, "--escape-after");
    return arguments;
}

OptionsArguments ParseOptions(const std::vector<std::string>& words) {
    const CommandWords split = SplitWords(words, {"--settings-dir", "--script"}, {});
    if (split.positional.size() != 1) throw UsageError("options takes PLUGIN");
    OptionsArguments arguments;
    arguments.plugin = split.positional[0];
    arguments.settingsDir = ValueOf(split, "--settings-dir");
    arguments.scriptFile = ValueOf(split, "--script");
    // Checked while parsing, so that the command is refused before a plug-in is loaded.
    if (!arguments.scriptFile && !backend::kDialogsForPeople)
        throw UsageError("options needs --script: this host cannot show a dialog to a person");
    return arguments;
}

// The first word picks the command, and the rest are checked before it starts. The command's own
// result becomes the exit status.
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
        // Without DIR the command receives an empty string.
        return ListCommand(rest.empty() ? std::string() : rest[0]);
    }
    if (command == "run") return RunCommand(ParseRun(rest));
    if (command == "options") return OptionsCommand(ParseOptions(rest));
    throw UsageError("unknown command " + command);
}

}  // namespace

// Handlers are tried in order, so the one for UsageError stands before the general one; otherwise
// the usage text could be lost.
int main(int argc, char** argv) {
    backend::PrepareProcess();
    try {
        return Dispatch(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "ormel-host: %s; %s\n", error.what(), kUsage);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ormel-host: %s\n", error.what());
    }
    // Reached after either handler; a command that returns normally gives its own status above.
    return 2;
}
