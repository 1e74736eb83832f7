// The command line's conventions: help and version, plug-in names, settings
// folders, what options says it did, batches and standard streams, images
// too large for memory, the progress bar on a terminal, scripts and traces
// that are not files.
#include <algorithm>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include "tests/e2e/host_process.h"

namespace {

using ConventionsTest = HostTest;

TEST_F(ConventionsTest, HelpPrintsEveryCommandAndVersionTheProjects) {
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"help"}}) {
        SCOPED_TRACE(words[0]);
        const HostResult help = Host(words);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        // The newline put in front lets a command on the very first line match as well, and the
        // space after the name keeps a longer word from matching.
        for (const char* command : {"info", "list", "run", "options", "settings", "help"})
            EXPECT_NE(("\n" + help.out).find(std::string("\normel-host ") + command + " "), std::string::npos)
                << command;
        EXPECT_NE(help.out.find("README"), std::string::npos);
    }
    // Bare: the whole usage, where errors go.
    const HostResult bare = Host({});
    // Calling the host with no words is an error, so standard output stays empty for a caller that
    // reads it, and the same text as --help goes to standard error.
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.out, "");
    EXPECT_EQ(bare.err, Host({"--help"}).out);

    // A command's own usage, asked for in any of three ways, among its other
    // words too: first its lines, then the notes, and no other command's.
    const std::string notes = Host({"--help"}).out.substr(Host({"--help"}).out.find("PLUGIN: "));
    // `first` is how the output must begin, and `lines` the number of lines before the notes.
    // Together they show that no other command's usage is mixed in.
    struct CommandHelp {
        std::vector<std::string> words;
        const char* first;
        int lines;
    };
    // Help is answered before the other words are acted on: the third entry names an in.png that
    // this test does not create, and still exits with 0.
    const CommandHelp commands[] = {
        {{"info", "--help"}, "ormel-host info PLUGIN\n", 1},
        {{"list", "-h"}, "ormel-host list [DIR]\n", 1},
        {{"run", "ORMEL_04", "in.png", "--help"}, "ormel-host run PLUGIN IN OUT ", 2},
        {{"run", "-h"}, "ormel-host run PLUGIN IN OUT ", 2},
        {{"options", "ORMEL_99", "--help"}, "ormel-host options PLUGIN ", 1},
        {{"settings", "--help", "nosuchfield=1"}, "ormel-host settings PLUGIN ", 1},
        {{"help", "--help"}, "ormel-host help [COMMAND]", 1},
        {{"help", "settings"}, "ormel-host settings PLUGIN ", 1},
    };
    for (const CommandHelp& c : commands) {
        SCOPED_TRACE(c.words[0] + " " + c.words[1]);
        const HostResult help = Host(c.words);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out.rfind(c.first, 0), 0u) << help.out;
        // Asserted because the next line subtracts the sizes, which would wrap round for a shorter
        // output.
        ASSERT_GE(help.out.size(), notes.size());
        EXPECT_EQ(help.out.substr(help.out.size() - notes.size()), notes);
        const std::string lines = help.out.substr(0, help.out.size() - notes.size());
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), c.lines) << lines;
    }

    const HostResult version = Host({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("ormel-host ") + ORMEL_VERSION + "\n");

    // An unknown topic, two topics, a word after --version, and an unknown command, which --help
    // does not excuse.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"help", "frob"}, {"help", "run", "info"}, {"--version", "x"}, {"frob", "--help"}}) {
        const HostResult refused = Host(words);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        ExpectOneErrorLine(refused.err);
    }
}

// Every option's number is read one way: decimal digits alone, no sign or
// space; above its limit it is too large, and the line says the limit.
TEST_F(ConventionsTest, OptionNumbersAreDigitsAloneWithinTheirLimits) {
    SavePicture(MakePicture(2, 2, 3), work / "in.ppm");
    struct NumberCase {
        const char* option;
        const char* value;
        // The line's reason, after "ormel-host: OPTION: "VALUE" "; empty: taken.
        const char* said;
    };
    const NumberCase cases[] = {
        {"--max-pixels", "+5", "is not a whole number from 1 to 1099511627776"},
        {"--max-pixels", " 5", "is not a whole number from 1 to 1099511627776"},
        {"--max-pixels", "5 ", "is not a whole number from 1 to 1099511627776"},
        {"--max-pixels", "-0", "is not a whole number from 1 to 1099511627776"},
        {"--max-pixels", "0", "is not a whole number from 1 to 1099511627776"},
        {"--max-pixels", "1e6", "is not a whole number from 1 to 1099511627776"},
        {"--max-pixels", "1099511627777", "is too large (at most 1099511627776)"},
        {"--max-pixels", "99999999999999999999999", "is too large (at most 1099511627776)"},
        {"--max-pixels", "1099511627776", ""},
        {"--max-pixels", "0012", ""},
        {"--jobs", "+2", "is not a whole number from 1 to 2147483647"},
        {"--jobs", "2147483648", "is too large (at most 2147483647)"},
        {"--quality", "+50", "is not a whole number from 1 to 100"},
        {"--quality", "101", "is too large (at most 100)"},
        {"--quality", "100", ""},
        {"--escape-after", "+1", "is not a whole number from 1 to 2147483647"},
        {"--escape-after", "0x10", "is not a whole number from 1 to 2147483647"},
        {"--escape-after", "4294967297", "is too large (at most 2147483647)"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " \"" + c.value + "\"");
        const HostResult run =
            Host({"run", "ORMEL_01", "in.ppm", "out.jpg", "--settings-dir", "./", c.option, c.value});
        if (!*c.said) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            fs::remove(work / "out.jpg");
            continue;
        }
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, std::string("ormel-host: ") + c.option + ": \"" + c.value + "\" " + c.said +
                               " (ormel-host --help shows the usage)\n");
        EXPECT_EQ(FilesIn(work), std::set<std::string>{"in.ppm"});
    }
}

TEST_F(ConventionsTest, PluginNamesInAnyCaseByTitleWithTheExtensionOrAsAPath) {
    std::string withoutExtension = ORMEL_04_PATH;
    // Takes off ".so", three characters, which leaves a full path without its extension.
    withoutExtension.resize(withoutExtension.size() - 3);
    for (const std::string& name : {std::string("ORMEL_04"), std::string("ormel_04"), std::string("Ormel_04.SO"),
                                    std::string("ORMEL_04.so"), std::string(ORMEL_04_PATH), withoutExtension,
                                    std::string("Posterize"), std::string("POSTERIZE")}) {
        SCOPED_TRACE(name);
        const HostResult info = Host({"info", name});
        EXPECT_EQ(info.status, 0) << info.err;
        // rfind with position 0 looks at the start alone, so this asks whether the output begins
        // with the title.
        EXPECT_EQ(info.out.rfind("title Posterize\n", 0), 0u);
    }
    // Every English title, as the plug-in reports it in English, in any case;
    // in Japanese too, where the plug-in reports its Japanese title.
    for (int n = 1; n <= 10; ++n) {
        // Pads to two digits: ORMEL_01 to ORMEL_09, then ORMEL_10.
        const std::string plugin = std::string(n < 10 ? "ORMEL_0" : "ORMEL_") + std::to_string(n);
        const std::string english = Host({"info", plugin}).out;
        ASSERT_EQ(english.rfind("title ", 0), 0u);
        // "title " is 6 characters long. In "title Posterize\n" the newline is at 15, so 15 - 6 =
        // 9 characters are taken.
        const std::string title = english.substr(6, english.find('\n') - 6);
        std::string lower = title;
        // The cast is needed because tolower is undefined for a negative value, which a plain char
        // can hold.
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& name : {title, lower}) {
            SCOPED_TRACE(name);
            // The whole output is compared, so the title must lead to that very plug-in and not to
            // another one. The Japanese check below it still looks the plug-in up by its English
            // title.
            EXPECT_EQ(Host({"info", name}).out, english);
            EXPECT_EQ(Host({"info", name}, {"LANG=ja_JP.UTF-8"}).out,
                      Host({"info", plugin}, {"LANG=ja_JP.UTF-8"}).out);
        }
    }
    struct Unknown {
        const char* name;
        const char* err;
    };
    // A near miss gets a suggestion: a digit left out, a hyphen for the underscore, one wrong
    // letter, a missing "-". Saturation is close to no name and gets none. A name with a slash is
    // taken as a path, so ./ORMEL_04 is not matched to the plug-in of that name and brings no
    // suggestion.
    const Unknown unknown[] = {
        {"ORMEL_4", "ormel-host: unknown plug-in: ORMEL_4 (did you mean ORMEL_04?)\n"},
        {"ormel-07", "ormel-host: unknown plug-in: ormel-07 (did you mean ORMEL_07?)\n"},
        {"posterise", "ormel-host: unknown plug-in: posterise (did you mean Posterize?)\n"},
        {"hue>color", "ormel-host: unknown plug-in: hue>color (did you mean Hue->Color?)\n"},
        {"Saturation", "ormel-host: unknown plug-in: Saturation\n"},
        {"./ORMEL_04", "ormel-host: unknown plug-in: ./ORMEL_04\n"},
        {"./Posterize", "ormel-host: unknown plug-in: ./Posterize\n"},
    };
    for (const Unknown& c : unknown) {
        const HostResult run = Host({"settings", c.name});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(ConventionsTest, SettingsFoldersAreCreatedToSaveAndReportedToRun) {
    SavePicture(MakePicture(3, 3, 3), work / "in.png");
    // Running needs no settings: the missing folder costs one line, the status stays 0 and the
    // folder is not created. The path is shown with a slash at its end although it was given
    // without one.
    const HostResult run = Host({"run", "ORMEL_04", "in.png", "out.png", "--settings-dir", "missing"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "ormel-host: missing/: cannot read the settings (no such folder); the defaults are used\n");
    EXPECT_TRUE(fs::exists(work / "out.png"));
    EXPECT_FALSE(fs::exists(work / "missing"));

    // Saving does create the folder, along with the parent it lacks.
    const HostResult set = Host({"settings", "ORMEL_04", "--settings-dir", "new/deeper", "levelIndex=0"});
    EXPECT_EQ(set.status, 0) << set.err;
    // Level 0 is stored as eight zero bytes.
    EXPECT_EQ(ReadFile(work / "new" / "deeper" / "ormel_04.dat"), std::string(8, '\0'));

    // Options: what ended the dialog and whether the file was written, on
    // standard error; the plug-in's result as it returned it. Actions left
    // after the script's own ending: that ending reported as it happened, its
    // save included, then the first line left, and exit 2.
    struct OptionsCase {
        // The cases share the folder `fresh` and run in order, so each opens the dialog on what
        // the ones before it saved. Moving or removing a case changes what later ones start from.
        // `saved` left at nullopt means the file is not looked at.
        const char* script;
        const char* err;
        int status = 0;
        // The file after the case, where the case shows it.
        std::optional<std::string> saved = std::nullopt;
    };
    const OptionsCase cases[] = {
        {"scroll 1001 lineright\nclick 2\n", "ormel-host: Cancel: settings not changed\n"},
        {"click 1\n", "ormel-host: OK: settings saved to fresh/ormel_04.dat\n"},
        {"scroll 1001 lineright\nkey escape\n", "ormel-host: Cancel: settings not changed\n"},
        {"scroll 1001 lineright\nclose\n", "ormel-host: close box: settings not changed\n"},
        // Saved again, with the same bytes.
        {"key enter\n", "ormel-host: OK: settings saved to fresh/ormel_04.dat\n"},
        {"scroll 1001 lineright\nclick 1\n", "ormel-host: OK: settings saved to fresh/ormel_04.dat\n", 0,
         std::string("\3\0\0\0\0\0\0\0", 8)},
        {"scroll 1001 thumbposition 7\nkey enter\npos 1001\n",
         "ormel-host: OK: settings saved to fresh/ormel_04.dat\n"
         "ormel-host: case.script:3: the dialog had already ended\n",
         2, std::string("\7\0\0\0\0\0\0\0", 8)},
        {"scroll 1001 thumbposition 5\nkey escape\npos 1001\nclick 1\n",
         "ormel-host: Cancel: settings not changed\n"
         "ormel-host: case.script:3: the dialog had already ended\n",
         2, std::string("\7\0\0\0\0\0\0\0", 8)},
    };
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.script);
        WriteFile(work / "case.script", c.script);
        const HostResult options = Host({"options", "ORMEL_04", "--settings-dir", "fresh", "--script", "case.script"});
        EXPECT_EQ(options.status, c.status);
        // The result on standard output is the same for OK, Cancel and a script with lines left
        // over. What happened is told by standard error and the exit status.
        EXPECT_EQ(options.out, "result 1\n");
        EXPECT_EQ(options.err, c.err);
        // Holds from the first case on, which is cancelled, so the folder is made even when no
        // settings are saved.
        EXPECT_TRUE(fs::is_directory(work / "fresh"));
        if (c.saved) {
            EXPECT_EQ(ReadFile(work / "fresh" / "ormel_04.dat"), *c.saved);
        }
    }

    // A dialog that cannot be shown is no dialog that ended.
    const HostResult unshown = Host({"options", PROBE_PLUGIN, "--settings-dir", "fresh", "--script", "case.script"});
    // Here standard output stays empty, unlike a cancelled dialog, which still prints its result.
    EXPECT_EQ(unshown.status, 2);
    EXPECT_EQ(unshown.out, "");
    EXPECT_EQ(unshown.err, "ormel-host: probe_plugin: the option dialog could not be shown\n");
}

TEST_F(ConventionsTest, SeveralInputsGoToAnOutputFolderByName) {
    SavePicture(MakePicture(5, 4, 3), work / "a.png");
    SavePicture(MakePicture(4, 6, 3), work / "b.ppm");
    // These four single runs are the references: each input in its own format and as BMP, for the
    // two batches below.
    ASSERT_EQ(Host({"run", "ORMEL_01", "a.png", "a1.png"}).status, 0);
    ASSERT_EQ(Host({"run", "ORMEL_01", "b.ppm", "b1.ppm"}).status, 0);
    ASSERT_EQ(Host({"run", "ORMEL_01", "a.png", "a1.bmp"}).status, 0);
    ASSERT_EQ(Host({"run", "ORMEL_01", "b.ppm", "b1.bmp"}).status, 0);

    const HostResult same = Host({"run", "ORMEL_01", "a.png", "b.ppm", "--out-dir", "out"});
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(FilesIn(work / "out"), (std::set<std::string>{"a.png", "b.ppm"}));
    EXPECT_EQ(ReadFile(work / "out" / "a.png"), ReadFile(work / "a1.png"));
    EXPECT_EQ(ReadFile(work / "out" / "b.ppm"), ReadFile(work / "b1.ppm"));

    // The format is accepted in capitals, while the outputs still get the extension in small
    // letters.
    const HostResult bmp = Host({"run", "ORMEL_01", "a.png", "b.ppm", "--out-dir", "bmp", "--format", "BMP"});
    ASSERT_EQ(bmp.status, 0) << bmp.err;
    EXPECT_EQ(FilesIn(work / "bmp"), (std::set<std::string>{"a.bmp", "b.bmp"}));
    EXPECT_EQ(ReadFile(work / "bmp" / "a.bmp"), ReadFile(work / "a1.bmp"));
    EXPECT_EQ(ReadFile(work / "bmp" / "b.bmp"), ReadFile(work / "b1.bmp"));

    // A second a.png in another folder. Outputs are named by file name alone, so both would land
    // on the same output file.
    fs::create_directory(work / "sub");
    SavePicture(MakePicture(2, 2, 3), work / "sub" / "a.png");
    // Each refused before any output: the folder named last stays absent.
    const std::string input = ReadFile(work / "a.png");
    // The output folder must be the last word of each entry, since the loop reads it with back().
    // In order: two inputs with one output name, standard input with a folder, an unknown format,
    // no input at all, and a folder in which the output would be the input itself.
    const std::vector<std::vector<std::string>> refused = {
        {"run", "ORMEL_01", "a.png", "sub/a.png", "--out-dir", "twice"},
        {"run", "ORMEL_01", "-", "--format", "png", "--out-dir", "stdin"},
        {"run", "ORMEL_01", "a.png", "--format", "gif", "--out-dir", "gif"},
        {"run", "ORMEL_01", "--out-dir", "none"},
        {"run", "ORMEL_01", "a.png", "--out-dir", "."},
    };
    for (const std::vector<std::string>& words : refused) {
        SCOPED_TRACE(words.back());
        const HostResult run = Host(words);
        EXPECT_EQ(run.status, 2);
        ExpectOneErrorLine(run.err);
        // The folder "." exists anyway, so its absence cannot be checked. For that entry the
        // comparison after the loop shows that a.png was not overwritten.
        if (words.back() != ".") {
            EXPECT_FALSE(fs::exists(work / words.back()));
        }
    }
    EXPECT_EQ(ReadFile(work / "a.png"), input);
}

TEST_F(ConventionsTest, StandardInputAndOutputCarryImagesOfTheNamedFormat) {
    SavePicture(MakePicture(6, 5, 3), work / "in.ppm");
    ASSERT_EQ(Host({"run", "ORMEL_04", "in.ppm", "file.png"}).status, 0);
    ASSERT_EQ(Host({"run", "ORMEL_04", "in.ppm", "file.ppm"}).status, 0);

    // The file given last is fed to the host as standard input. A single --format serves both
    // streams here, as neither has a name to take a format from.
    const HostResult both = Host({"run", "ORMEL_04", "-", "-", "--format", "ppm"}, {"LANG=C"}, work / "in.ppm");
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(both.out, ReadFile(work / "file.ppm"));
    const HostResult out = Host({"run", "ORMEL_04", "in.ppm", "-", "--format", "png"});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, ReadFile(work / "file.png"));
    // --format describes the pipe, and the named output still goes by its extension: the result
    // must equal file.png although "ppm" was given.
    const HostResult in = Host({"run", "ORMEL_04", "-", "piped.png", "--format", "ppm"}, {"LANG=C"}, work / "in.ppm");
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(ReadFile(work / "piped.png"), ReadFile(work / "file.png"));

    // Without a format a stream cannot be read or written, in either direction. The third entry
    // would put picture and trace into the same stream. The last names a format that the input
    // does not have.
    const std::vector<std::vector<std::string>> refused = {
        {"run", "ORMEL_04", "-", "x.png"},
        {"run", "ORMEL_04", "in.ppm", "-"},
        {"run", "ORMEL_04", "in.ppm", "-", "--format", "ppm", "--trace", "-"},
        {"run", "ORMEL_04", "-", "x.png", "--format", "png"},  // the input is PPM
    };
    for (const std::vector<std::string>& words : refused) {
        const HostResult run = Host(words, {"LANG=C"}, work / "in.ppm");
        EXPECT_EQ(run.status, 2);
        // Not one byte may reach standard output on a refusal, since a program reading the pipe
        // would take it for the start of a picture.
        EXPECT_EQ(run.out, "");
        ExpectOneErrorLine(run.err);
        EXPECT_FALSE(fs::exists(work / "x.png"));
    }
}

// A script or trace that is not a regular file is refused at once: a pipe
// would hold the run for ever, and a device cannot be replaced as a trace
// is.
TEST_F(ConventionsTest, ScriptsAndTracesThatAreNotFilesAreRefusedAtOnce) {
    SavePicture(MakePicture(3, 2, 3), work / "in.ppm");
    ASSERT_EQ(mkfifo((work / "pipe").c_str(), 0600), 0);
    // Kept outside `work`, so that the listing checked after each refusal holds just the input and
    // the pipe.
    const fs::path settings = root / "settings";
    fs::create_directory(settings);
    struct RefusedCase {
        std::vector<std::string> words;
        std::string err;
    };
    // Both kinds of file are tried as a trace, and the pipe as a script too. /dev/full can be
    // opened for writing but fails each write, so the message shows that the refusal rests on what
    // the path is, not on a write that failed.
    const RefusedCase refused[] = {
        {{"options", "ORMEL_04", "--script", "pipe"}, "pipe: the script is not a regular file"},
        {{"run", "ORMEL_04", "in.ppm", "out.ppm", "--trace", "pipe"}, "pipe: the trace is not a regular file"},
        {{"run", "ORMEL_04", "in.ppm", "out.ppm", "--trace", "/dev/full"},
         "/dev/full: the trace is not a regular file"},
    };
    for (const RefusedCase& c : refused) {
        SCOPED_TRACE(c.words.back());
        // A copy, so that the settings words are added behind the case's own and the trace message
        // above still names the script or trace.
        std::vector<std::string> words = c.words;
        words.insert(words.end(), {"--settings-dir", settings.string()});
        const HostResult run = Host(words);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "ormel-host: " + c.err + "\n");
        // No out.ppm either: the trace is checked before the picture is written.
        EXPECT_EQ(FilesIn(work), (std::set<std::string>{"in.ppm", "pipe"}));
    }
}

// The address space of the host held to 400 MB: a picture held whole that
// needs more is one line, and no output; streamed through a row filter, the
// same picture is read to the end of its file within the limit.
TEST_F(ConventionsTest, ImageTooLargeForMemoryIsOneLineAndNoOutput) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    struct Case {
        std::vector<std::string> extra;
        const char* err;
    };
    const Case cases[] = {{{"--whole-picture"}, "image too large for memory: 14000 \u00D7 14000"},
                          {{}, "large.ppm: the file ends before its last pixel row"}};
    WriteFile(work / "large.ppm", std::string("P6\n14000 14000\n255\n") + std::string(3000, '\x55'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        std::vector<std::string> words = {"run", "ORMEL_01", "large.ppm", "out.ppm"};
        words.insert(words.end(), c.extra.begin(), c.extra.end());
        rlimit original{};
        getrlimit(RLIMIT_AS, &original);
        rlimit limited = original;
        limited.rlim_cur = 400u << 20;
        setrlimit(RLIMIT_AS, &limited);
        const HostResult run = Host(words);
        setrlimit(RLIMIT_AS, &original);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "ormel-host: " + std::string(c.err) + "\n");
        EXPECT_EQ(FilesIn(work), std::set<std::string>{"large.ppm"});
    }
#endif
}

// A run on a terminal: the bar goes through reading, the filter and writing,
// in that order, for a picture held whole, and through the filter for rows
// streamed; the line is cleared at the end.
TEST_F(ConventionsTest, ProgressOnATerminalCoversReadingFilteringAndWriting) {
    WriteFile(work / "in.ppm", "P6 64 48 255\n" + std::string(64 * 48 * 3, '\x70'));
    struct Case {
        std::vector<std::string> extra;
        std::vector<const char*> stages;
    };
    const Case cases[] = {{{"--whole-picture"}, {"\rread    [", "\rfilter  [", "\rwrite   ["}},
                          {{}, {"\rfilter  ["}}};
    for (const Case& c : cases) {
        std::vector<std::string> words = {"run", "ORMEL_04", "in.ppm", "out.ppm"};
        words.insert(words.end(), c.extra.begin(), c.extra.end());
        SCOPED_TRACE(words.size());
        const HostResult run = OnTerminal(words);
        const std::string& shown = run.out;
        ASSERT_EQ(run.status, 0) << shown;

        // Each stage's first bar after the one before; the file stages reach
        // 100 %, the filter's last report is its last row's.
        size_t from = 0;
        for (const char* stage : c.stages) {
            SCOPED_TRACE(stage + 1);
            from = shown.find(stage, from);
            ASSERT_NE(from, std::string::npos) << shown;
        }
        for (const char* stage : {"\rread    [", "\rwrite   ["}) {
            const bool shownStage = std::find(c.stages.begin(), c.stages.end(), std::string_view(stage)) !=
                                    c.stages.end();
            EXPECT_EQ(shown.find(stage + std::string(40, '#') + "] 100%") != std::string::npos, shownStage)
                << stage + 1;
        }
        EXPECT_EQ(shown.substr(shown.size() - 58), "\r" + std::string(56, ' ') + "\r");
        EXPECT_TRUE(fs::exists(work / "out.ppm"));
    }
}

}  // namespace

namespace {

using ClosedOutputTest = BothHostsTest;

// Standard output a pipe that no one reads: every command that prints ends
// with one line and status 2 instead of dying of SIGPIPE, and a run deletes
// its temporaries (natively, the folder of its --set record). The reason is
// the system's: natively "Broken pipe".
TEST_F(ClosedOutputTest, AClosedPipeOnStandardOutputFailsInOneLine) {
    SavePicture(MakePicture(300, 200, 3), work / "in.ppm");
    const fs::path temporaries = root / "tmp";
    fs::create_directory(temporaries);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    standardOutput = ends[1];
    struct ClosedCase {
        std::vector<std::string> words;
        const char* said;
    };
    const std::string cannotWrite = "ormel-host: standard output: cannot write";
    const ClosedCase cases[] = {
        {{"info", "ORMEL_04"}, ""},
        {{"list"}, ""},
        {{"settings", "ORMEL_04"}, ""},
        {{"run", "ORMEL_04", "in.ppm", "-", "--format", "ppm", "--set", "levels=3"}, ""},
        {{"run", "ORMEL_04", "in.ppm", "out.ppm", "--trace", "-"}, " the trace"},
    };
    for (const auto& host : hosts)
        for (const ClosedCase& c : cases) {
            SCOPED_TRACE(host.back() + " " + testing::PrintToString(c.words));
            const HostResult run = Run(host, c.words, {"TMPDIR=" + temporaries.string()});
            EXPECT_EQ(run.signal, 0);
            EXPECT_EQ(run.status, 2);
            ExpectOneErrorLine(run.err);
            EXPECT_EQ(run.err.rfind(cannotWrite + c.said, 0), 0u) << run.err;
            if (!IsWine(host)) {
                EXPECT_EQ(run.err, cannotWrite + c.said + (*c.said ? "" : " (Broken pipe)") + "\n");
                // Wine keeps a folder of its own there.
                EXPECT_EQ(FilesIn(temporaries), std::set<std::string>{});
            }
            EXPECT_EQ(FilesIn(work), std::set<std::string>{"in.ppm"});
        }
    close(ends[1]);
}

}  // namespace
