// ormel-host: the command line. Parses a command and hands it to its
// implementation; exit status 2 for usage and file errors.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/backends/backend.h"
#include "host/cli/host_main.h"
#include "host/commands/commands.h"
#include "host/host_error.h"
#include "host/host_message.h"

namespace {

// One line per command, as `help` prints them.
struct CommandUsage {
    const char* command;
    const char* usage;
};

// Help prints the rows in this order. A command may have several rows, as `run` has, and
// PrintUsage then prints each of them.
const CommandUsage kCommands[] = {
    {"info", "ormel-host info PLUGIN"},
    {"list", "ormel-host list [DIR]"},
    {"run", "ormel-host run PLUGIN IN OUT [--settings-dir DIR] [--set FIELD=VALUE]... "
            "[--format png|jpg|bmp|ppm] [--quality N] [--png-compression fast|small] [--max-pixels N] "
            "[--trace FILE] [--fail-alloc] [--escape-after N] [--hostile-fpu] [--whole-picture]"},
    {"run", "ormel-host run PLUGIN IN... --out-dir DIR [--jobs N] [--keep-going] [--format png|jpg|bmp|ppm] "
            "[the options above]"},
    {"options", "ormel-host options PLUGIN [--settings-dir DIR] [--script FILE]"},
    {"settings", "ormel-host settings PLUGIN [--settings-dir DIR] [FIELD=VALUE]..."},
    {"help", "ormel-host help [COMMAND] | --help | -h | --version"},
};

const char kUsageNotes[] =
    "PLUGIN: a name such as ORMEL_04 (any case, with or without the extension), a filter's\n"
    "title such as Posterize (any case) or a path.\n"
    "IN or OUT \"-\": standard input or output, of the type --format names.\n"
    "The README describes every command, option and settings field.\n";

// The spellings with dashes, --help, -h and --version, are not commands in this sense; Dispatch
// compares those itself.
bool IsCommand(const std::string& command) {
    return std::any_of(std::begin(kCommands), std::end(kCommands),
                       [&](const CommandUsage& entry) { return command == entry.command; });
}

// The usage of one command, or of all for an empty one.
void PrintUsage(std::FILE* stream, const std::string& command) {
    for (const CommandUsage& entry : kCommands)
        if (command.empty() || command == entry.command) std::fprintf(stream, "%s\n", entry.usage);
    std::fprintf(stream, "%s", kUsageNotes);
}

// `COMMAND --help` or `COMMAND -h`, wherever among the command's words.
bool AsksForHelp(const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(),
                       [](const std::string& word) { return word == "--help" || word == "-h"; });
}

// A type of its own lets HostMain add the pointer to --help for mistakes in the words, and leave
// it off for failures of the work.
struct UsageError : HostError {
    using HostError::HostError;
};

// An option's whole number: decimal digits alone, no sign or space, from 1
// to `most`.
int64_t PositiveNumber(const std::string& text, const std::string& option, int64_t most) {
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    int64_t value = 0;
    // Stops at the first value above `most`, so a long row of digits cannot overflow. With `most`
    // 100, "1234" goes 1, 12, 123 and stops there, which is enough to call it too large.
    for (size_t i = 0; digits && i < text.size() && value <= most; ++i) value = value * 10 + (text[i] - '0');
    // "0" and "000" pass the digit test and are turned away here by the lower bound.
    if (!digits || value < 1)
        throw UsageError(option + ": \"" + text + "\" is not a whole number from 1 to " + std::to_string(most));
    if (value > most)
        throw UsageError(option + ": \"" + text + "\" is too large (at most " + std::to_string(most) + ")");
    return value;
}

// A command's words: its positional arguments and its --options, each of
// which either takes a value or stands alone.
struct CommandWords {
    std::vector<std::string> positional;
    // Every value given, in order, for each option.
    std::map<std::string, std::vector<std::string>> values;
    // A set, so a flag given twice counts the same as once.
    std::set<std::string> flags;
};

CommandWords SplitWords(const std::vector<std::string>& words,
                        const std::set<std::string>& valueOptions,
                        const std::set<std::string>& flagOptions) {
    CommandWords split;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // The word after such an option is its value whatever it looks like: in "--set --trace",
        // "--trace" is the value of --set and not an option.
        if (valueOptions.count(word)) {
            if (i + 1 == words.size()) throw UsageError(word + " needs a value");
            split.values[word].push_back(words[++i]);
        } else if (flagOptions.count(word)) {
            split.flags.insert(word);
        } else if (word.size() > 1 && word[0] == '-' && word[1] == '-') {
            throw UsageError("unknown option " + word);
        } else {
            // Anything without two leading dashes lands here, including the "-" of a standard
            // stream and a word such as "-x". A bare "--" does not: it is refused above as an
            // unknown option.
            split.positional.push_back(word);
        }
    }
    return split;
}

// For options that may be given once. A second value is an error, so that neither of the two is
// dropped silently; absence is nullopt, for the caller to keep its default.
std::optional<std::string> ValueOf(const CommandWords& split, const std::string& option) {
    const auto found = split.values.find(option);
    if (found == split.values.end()) return std::nullopt;
    if (found->second.size() > 1) throw UsageError(option + " given twice");
    // An entry is only made when a value is added to it, so there is a first one.
    return found->second[0];
}

// For options that may be repeated: every value in the order typed, or an empty list.
std::vector<std::string> ValuesOf(const CommandWords& split, const std::string& option) {
    const auto found = split.values.find(option);
    return found == split.values.end() ? std::vector<std::string>() : found->second;
}

// The options that a batch settles itself rather than hand on to its
// workers.
const std::set<std::string> kBatchOptions = {"--out-dir", "--jobs", "--keep-going", "--settings-dir",
                                             "--set", "--trace"};

// Every option of the run that a batch's worker needs too, as it was given.
std::vector<std::string> WorkerOptions(const CommandWords& split) {
    // The options come out sorted by name, values first and flags last, not in the order typed:
    // "--fail-alloc --quality 90 --format png" becomes "--format png --quality 90 --fail-alloc".
    // An option added to ParseRun reaches the workers by itself unless it is listed in
    // kBatchOptions.
    std::vector<std::string> options;
    for (const auto& [option, values] : split.values)
        if (!kBatchOptions.count(option))
            for (const std::string& value : values) options.insert(options.end(), {option, value});
    for (const std::string& flag : split.flags)
        if (!kBatchOptions.count(flag)) options.push_back(flag);
    return options;
}

// Checks the shape of the words first, then reads the options, then refuses combinations that
// cannot work together. All of it happens before RunCommand is called, so a mistake in the words
// costs no work.
RunArguments ParseRun(const std::vector<std::string>& words) {
    const CommandWords split = SplitWords(
        words, {"--settings-dir", "--set", "--out-dir", "--format", "--trace", "--escape-after",
                "--max-pixels", "--jobs", "--quality", "--png-compression"},
        {"--fail-alloc", "--hostile-fpu", "--whole-picture", "--keep-going", "--batch-worker"});
    RunArguments arguments;
    arguments.outDir = ValueOf(split, "--out-dir");
    arguments.batchWorker = split.flags.count("--batch-worker") != 0;
    // Three shapes, the worker's tested first: a worker is given PLUGIN alone, a batch PLUGIN and
    // at least one input, a single run exactly PLUGIN IN OUT.
    if (arguments.batchWorker ? split.positional.size() != 1
        : arguments.outDir    ? split.positional.size() < 2
                              : split.positional.size() != 3)
        throw UsageError("run takes PLUGIN IN OUT, or PLUGIN IN... --out-dir DIR");
    arguments.plugin = split.positional[0];
    // For a worker neither branch applies, and its inputs and output are left as they were
    // constructed.
    if (arguments.outDir) {
        arguments.inputs.assign(split.positional.begin() + 1, split.positional.end());
    } else if (!arguments.batchWorker) {
        arguments.inputs = {split.positional[1]};
        arguments.output = split.positional[2];
    }
    arguments.format = ValueOf(split, "--format");
    arguments.settingsDir = ValueOf(split, "--settings-dir");
    arguments.assignments = ValuesOf(split, "--set");
    arguments.traceFile = ValueOf(split, "--trace");
    arguments.failAlloc = split.flags.count("--fail-alloc") != 0;
    arguments.hostileFloatingPoint = split.flags.count("--hostile-fpu") != 0;
    arguments.wholePicture = split.flags.count("--whole-picture") != 0;
    // This limit is the largest 32-bit int, so the cast to int loses nothing.
    if (const auto escapeAfter = ValueOf(split, "--escape-after"))
        arguments.escapeAfter = int(PositiveNumber(*escapeAfter, "--escape-after", 0x7FFFFFFF));
    // Kept in 64 bits, with 2 to the power 40 as the most. That also leaves PositiveNumber room to
    // multiply by ten once more without overflow.
    if (const auto maxPixels = ValueOf(split, "--max-pixels"))
        arguments.maxPixels = PositiveNumber(*maxPixels, "--max-pixels", INT64_C(1) << 40);
    if (const auto jobs = ValueOf(split, "--jobs"))
        arguments.jobs = int(PositiveNumber(*jobs, "--jobs", 0x7FFFFFFF));
    if (const auto quality = ValueOf(split, "--quality"))
        arguments.jpegQuality = int(PositiveNumber(*quality, "--quality", 100));
    if (const auto compression = ValueOf(split, "--png-compression")) {
        // Other words are refused here, so the choice below has only two cases to tell apart.
        if (*compression != "fast" && *compression != "small")
            throw UsageError("--png-compression: \"" + *compression + "\" is neither fast nor small");
        arguments.pngCompression = *compression == "fast" ? PngCompression::Fast : PngCompression::Small;
    }
    arguments.keepGoing = split.flags.count("--keep-going") != 0;
    arguments.workerOptions = WorkerOptions(split);
    // A worker has no inputs at this point, hence the test for empty before the first is looked
    // at.
    const bool standardStreams =
        (!arguments.inputs.empty() && arguments.inputs[0] == "-") || arguments.output == "-";
    // A stream has no file name whose extension could tell the image type.
    if (standardStreams && !arguments.format)
        throw UsageError("\"-\" for standard input or output needs --format");
    if (arguments.output == "-" && arguments.traceFile == "-")
        throw UsageError("the image and the trace cannot both go to standard output");
    // The calls of files run at once would mix in one trace.
    if (arguments.traceFile && arguments.inputs.size() > 1 && arguments.jobs != 1)
        throw UsageError("--trace with several inputs needs --jobs 1");
    return arguments;
}

SettingsArguments ParseSettings(const std::vector<std::string>& words) {
    // With no flags allowed and one option, any other word with two dashes is an error.
    const CommandWords split = SplitWords(words, {"--settings-dir"}, {});
    if (split.positional.empty()) throw UsageError("settings takes PLUGIN [FIELD=VALUE]...");
    SettingsArguments arguments;
    arguments.plugin = split.positional[0];
    arguments.settingsDir = ValueOf(split, "--settings-dir");
    // The assignments are passed on as typed; nothing here looks for the "=" or checks the field
    // names.
    arguments.assignments.assign(split.positional.begin() + 1, split.positional.end());
    return arguments;
}

OptionsArguments ParseOptions(const std::vector<std::string>& words) {
    const CommandWords split = SplitWords(words, {"--settings-dir", "--script"}, {});
    if (split.positional.size() != 1) throw UsageError("options takes PLUGIN");
    OptionsArguments arguments;
    arguments.plugin = split.positional[0];
    arguments.settingsDir = ValueOf(split, "--settings-dir");
    arguments.scriptFile = ValueOf(split, "--script");
    // Settled while parsing, so a host without dialogs refuses before OptionsCommand is called.
    if (!arguments.scriptFile && !backend::kDialogsForPeople)
        throw UsageError("options needs --script: this host cannot show a dialog to a person");
    return arguments;
}

int Dispatch(const std::vector<std::string>& words) {
    // No words at all is a mistake, so the usage goes to standard error with status 2; help that
    // was asked for goes to standard output with status 0.
    if (words.empty()) {
        PrintUsage(stderr, "");
        return 2;
    }
    const std::string& command = words[0];
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    // Has to come before the command's own parser, which would refuse "--help" as unknown and take
    // "-h" for a positional word. Every word counts, even one standing as an option's value. For
    // an unknown command the help word is ignored and the error at the end is thrown.
    if (IsCommand(command) && AsksForHelp(rest)) {
        PrintUsage(stdout, command);
        return 0;
    }
    if (command == "info") {
        if (rest.size() != 1) throw UsageError("info takes PLUGIN");
        return InfoCommand(rest[0]);
    }
    if (command == "list") {
        if (rest.size() > 1) throw UsageError("list takes at most DIR");
        // An empty string stands for no DIR given.
        return ListCommand(rest.empty() ? std::string() : rest[0]);
    }
    if (command == "run") return RunCommand(ParseRun(rest));
    if (command == "options") return OptionsCommand(ParseOptions(rest));
    if (command == "settings") return SettingsCommand(ParseSettings(rest));
    // The three spellings are alike, so "--help run" prints the usage of `run` just as "help run"
    // does.
    if (command == "--help" || command == "-h" || command == "help") {
        if (rest.size() > 1) throw UsageError("help takes at most COMMAND");
        if (!rest.empty() && !IsCommand(rest[0])) throw UsageError("no command " + rest[0]);
        PrintUsage(stdout, rest.empty() ? std::string() : rest[0]);
        return 0;
    }
    if (command == "--version") {
        if (!rest.empty()) throw UsageError("--version takes nothing");
        std::printf("ormel-host %s\n", ORMEL_VERSION);
        return 0;
    }
    throw UsageError("unknown command " + command);
}

// A command that did its work did it only if what it printed reached
// standard output: a reader that has gone or a full disk fails it in one
// line.
int WithOutputWritten(int status) {
    // An earlier write may have failed while the flush now succeeds. Cleared first, errno then
    // holds no stale reason, and the message leaves the reason out.
    errno = 0;
    // A status that already tells of failure is returned unchanged. Otherwise both tests are
    // needed: fflush reports what was still buffered, ferror what failed before.
    if (status != 0 || (std::fflush(stdout) == 0 && !std::ferror(stdout))) return status;
    // Saved at once, since building the message may change errno.
    const int error = errno;
    PrintHostMessage(std::string("standard output: cannot write") +
                     (error ? " (" + std::string(std::strerror(error)) + ")" : ""));
    return 2;
}

}  // namespace

int HostMain(const std::vector<std::string>& words) {
    backend::PrepareProcess();
    try {
        // The output is checked only for a command that returns; one that throws goes straight to
        // the handlers below.
        return WithOutputWritten(Dispatch(words));
    } catch (const UsageError& error) {
        PrintHostMessage(std::string(error.what()) + " (ormel-host --help shows the usage)");
    } catch (const std::exception& error) {
        PrintHostMessage(FailureText(error));
    }
    // Both handlers end up here, so any failure reported by an exception gives the same status as
    // a usage error.
    return 2;
}
