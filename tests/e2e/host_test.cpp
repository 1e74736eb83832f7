// ormel-host's commands on real files: the kernels' bytes, traces, errors,
// settings folders and scripted dialogs.
#include "tests/e2e/host_process.h"

#include "filters/line_pattern/line_pattern.h"
#include "filters/tone/color_characterize/characterize.h"
#include "filters/tone/posterize/posterize.h"

namespace {

// One format pair to run. The extension in each name picks the file format, inputChannels is what
// MakePicture fills, and outputChannels is what stb must report when it loads the host's output.
struct FormatCase {
    const char* input;
    int inputChannels;
    const char* output;
    int outputChannels;
};

// Each case saves a generated picture, runs ORMEL_01 on it in a separate process, and recomputes
// every pixel with CharacterizePixel, so the host's reading, row passing and writing must together
// leave the kernel's result untouched.
TEST_F(HostTest, RunGivesTheKernelsBytesAndKeepsAlpha) {
    const FormatCase cases[] = {
        {"in.png", 4, "out.png", 4},
        {"in.png", 4, "out.bmp", 4},
        {"in.png", 4, "out.ppm", 3},  // PPM cannot hold alpha
        {"in.bmp", 3, "out.png", 3},
        {"in.ppm", 3, "out.ppm", 3},
        {"in.png", 1, "out.png", 3},  // grey goes out as RGB
        {"in.png", 2, "out.bmp", 4},
        {"IN.PNG", 3, "OUT.Bmp", 3},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(c.input) + "/" + std::to_string(c.inputChannels) + " -> " + c.output);
        // An odd width gives BMP rows their padding.
        const Picture input = MakePicture(7, 5, c.inputChannels);
        // Seven RGB pixels take 21 bytes, which a BMP row rounds up to 24; a host that forgot the
        // three spare bytes would shift each later row. SavePicture compares extensions by case,
        // so IN.PNG reaches its last branch and is still written as PNG.
        SavePicture(input, work / c.input);
        fs::remove(work / c.output);

        const HostResult run = Host({"run", "ORMEL_01", c.input, c.output});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        const Picture output = LoadPicture(work / c.output);
        ASSERT_EQ(output.width, input.width);
        ASSERT_EQ(output.height, input.height);
        ASSERT_EQ(output.channels, c.outputChannels);
        for (int i = 0; i < input.width * input.height; ++i) {
            const std::array<uint8_t, 3> rgb = RgbOf(input, i);
            // The kernel takes and gives blue, green, red, while a Picture holds red first, so the
            // bytes are swapped here and swapped back in the comparison. For grey input RgbOf
            // repeats the one value three times.
            const uint8_t bgr[3] = {rgb[2], rgb[1], rgb[0]};
            uint8_t expected[3];
            CharacterizePixel(bgr, expected);
            const std::array<uint8_t, 3> got = RgbOf(output, i);
            ASSERT_EQ(got, (std::array<uint8_t, 3>{expected[2], expected[1], expected[0]})) << "pixel " << i;
            // A PPM output has three channels and nothing to compare here. For grey with alpha the
            // input's alpha is byte 1 of its pixel and the output's is byte 3; AlphaOf finds both.
            if (c.outputChannels == 4) {
                ASSERT_EQ(AlphaOf(output, i), AlphaOf(input, i)) << "pixel " << i;
            }
        }
        // Comparing the whole folder also catches a temporary file left beside the output.
        EXPECT_EQ(FilesIn(work), (std::set<std::string>{c.input, c.output}));
        // The next case's folder check allows only its own two names, so both files must go.
        fs::remove(work / c.input);
        fs::remove(work / c.output);
    }
}

// The trace is compared as a whole text, so a missing, extra or reordered call fails. The picture
// is 2 pixels wide, hence columns 0 to 1 in every row call, and each row is written before the
// next one is read.
TEST_F(HostTest, TraceOfATinyImageIsEveryCallInOrder) {
    // Height 6: progress before rows 0 and 5 (6 x 100 / 5 rows done = 83).
    const std::string expected =
        "progress 3 0\n"
        "getRow 0 0 1 -1\nputRow 0 0 1 -1\n"
        "getRow 1 0 1 -1\nputRow 1 0 1 -1\n"
        "getRow 2 0 1 -1\nputRow 2 0 1 -1\n"
        "getRow 3 0 1 -1\nputRow 3 0 1 -1\n"
        "getRow 4 0 1 -1\nputRow 4 0 1 -1\n"
        "progress 3 83\n"
        "getRow 5 0 1 -1\nputRow 5 0 1 -1\n"
        "progress 0 0\n"
        "result 1\n";
    SavePicture(MakePicture(2, 6, 3), work / "in.png");

    const HostResult toFile = Host({"run", "ORMEL_01", "in.png", "a.png", "--trace", "trace.txt"});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(ReadFile(work / "trace.txt"), expected);
    EXPECT_EQ(toFile.out, "");

    // A plug-in that never polls the keyboard runs the same with Escape down.
    const HostResult toStdout =
        Host({"run", "--escape-after", "1", "ORMEL_01", "in.png", "b.png", "--trace", "-"});
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    // With "-" as its file the trace goes to standard output and must match the one written to
    // trace.txt, with nothing else mixed in.
    EXPECT_EQ(toStdout.out, expected);
    EXPECT_EQ(ReadFile(work / "a.png"), ReadFile(work / "b.png"));
}

// The padded image driver reads every row before it writes one; Escape from
// the second poll stops it after row 1, and the run writes no output.
TEST_F(HostTest, NeighbourhoodFilterReadsAllRowsFirstAndStopsOnEscape) {
    // The settings folder "./" is the work folder, which holds no record, so the filter runs on
    // its defaults; the last check shows that the run does not create a record there either.
    SavePicture(MakePicture(3, 7, 3), work / "in.ppm");
    const HostResult stopped = Host({"run", "ORMEL_09", "in.ppm", "stopped.ppm", "--settings-dir",
                                     "./", "--escape-after", "2", "--trace", "-"});
    EXPECT_EQ(stopped.status, 3);
    // The message counts rows from 1 while the trace counts from 0: "row 2 of 7" is the trace's
    // putRow 1.
    EXPECT_EQ(stopped.err, "ormel-host: in.ppm: stopped by Escape after row 2 of 7\n");
    std::string expected;
    for (int row = 0; row < 7; ++row) expected += "getRow " + std::to_string(row) + " 0 2 -1\n";
    // The filter still ends its progress and returns 1 after Escape, so the status 3 above comes
    // from the host noticing the stop and not from the filter's result.
    expected += "progress 3 0\nputRow 0 0 2 -1\nputRow 1 0 2 -1\nprogress 0 0\nresult 1\n";
    EXPECT_EQ(stopped.out, expected);
    EXPECT_EQ(FilesIn(work), std::set<std::string>{"in.ppm"});
}

// The probe asks for rows and columns partly or wholly outside a 4 x 2 image. It runs twice:
// streamed, where the host must refuse it, and with the whole picture in memory, where the trace
// and the output bytes show what was copied.
TEST_F(HostTest, CallbacksCopyOnlyWhatLiesInsideTheImage) {
    // 4 x 2; pixel i is red 10i + 1, green 10i + 2, blue 10i + 3.
    Picture input{4, 2, 3, {}};
    // Every byte of the input differs, from 1 up to 73, so a wrong row, column or channel order
    // shows in the output.
    for (int i = 0; i < 8; ++i)
        input.bytes.insert(input.bytes.end(), {uint8_t(10 * i + 1), uint8_t(10 * i + 2), uint8_t(10 * i + 3)});
    SavePicture(input, work / "in.ppm");

    // Rows asked for out of order and in part cannot stream: the run is
    // refused at the first such call, with no output, and runs whole.
    const HostResult streamed = Host({"run", PROBE_PLUGIN, "in.ppm", "out.ppm"});
    EXPECT_EQ(streamed.status, 2);
    // The refused call is the sixth getRow of the trace below. The five before it lie outside the
    // image, name an empty range (2 to 1) or take row 0 whole; this one wants only columns 0 and 1
    // of row 1.
    EXPECT_EQ(streamed.err, "ormel-host: " + std::string(PROBE_PLUGIN) +
                                ": asked for rows out of order on in.ppm (getRow 1 -2 1); --whole-picture runs "
                                "it with the picture in memory\n");
    EXPECT_EQ(FilesIn(work), std::set<std::string>{"in.ppm"});

    const HostResult run = Host({"run", PROBE_PLUGIN, "in.ppm", "out.ppm", "--trace", "-", "--whole-picture"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The trace holds the arguments as the plug-in passed them, before any clipping: rows -1 and 2
    // and columns up to 9 appear although the image has two rows of four pixels.
    EXPECT_EQ(run.out,
              "progress 3 -5\n"
              "getRow -1 0 3 -1\ngetRow 2 0 3 -1\ngetRow 0 4 7 -1\ngetRow 0 2 1 -1\n"
              "getRow 0 0 3 -1\ngetRow 1 -2 1 -1\nputRow 0 0 3 -1\n"
              "putRow 1 2 9 -1\nputRow -1 0 3 -1\nputRow 2 0 3 5\n"
              "result 1\n");
    // Row 0: two pixels the probe's buffer held from the start, then row 1's
    // first two pixels. Row 1: its own first two, then the probe's marks
    // (blue, green, red = 1, 2, 3 and 4, 5, 6).
    const std::vector<uint8_t> expected = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 41, 42, 43, 51, 52, 53,
                                           41,   42,   43,   51,   52,   53,   3,  2,  1,  6,  5,  4};
    // Clipped columns keep their place in the caller's buffer: getRow 1 -2 1 puts column 0 at the
    // buffer's third pixel and leaves the first two alone. Likewise putRow 1 2 9 changes only
    // columns 2 and 3, and the pixels never written come out as they were in the input.
    EXPECT_EQ(LoadPicture(work / "out.ppm").bytes, expected);
}

// With --fail-alloc the filter gives up before it reports progress or touches a row, so the trace
// holds only its result 0. The trace file is kept although the run fails; the output is not
// created.
TEST_F(HostTest, FailedAllocationEndsWithStatusThreeAndNoOutput) {
    SavePicture(MakePicture(4, 3, 3), work / "in.png");
    const HostResult run =
        Host({"run", "ORMEL_01", "in.png", "out.png", "--fail-alloc", "--trace", "trace.txt"});
    EXPECT_EQ(run.status, 3);
    ExpectOneErrorLine(run.err);
    EXPECT_EQ(ReadFile(work / "trace.txt"), "result 0\n");
    EXPECT_EQ(FilesIn(work), (std::set<std::string>{"in.png", "trace.txt"}));
}

// Softly's range from a damaged file, 20000: a padded image of some 19 GB,
// which no 32-bit process can have, is refused natively as under Windows.
TEST_F(HostTest, ABlockNoWindowsProcessCouldHaveIsRefused) {
    SavePicture(MakePicture(2, 2, 3), work / "in.png");
    // The record is four little-endian 32-bit values, 20000 (20 4E 00 00) and three ones. The
    // explicit length 16 is needed because a string built from the bare literal would stop at the
    // first zero, after two bytes.
    WriteFile(work / "ormel_08.dat", std::string("\x20\x4e\0\0\1\0\0\0\1\0\0\0\1\0\0\0", 16));
    const HostResult run = Host({"run", "ORMEL_08", "in.png", "out.png", "--settings-dir", "./",
                                 "--trace", "trace.txt"});
    EXPECT_EQ(run.status, 3);
    ExpectOneErrorLine(run.err);
    // The refusal reaches the filter as a failed allocation, the same trace as with --fail-alloc,
    // before any row is read.
    EXPECT_EQ(ReadFile(work / "trace.txt"), "result 0\n");
    EXPECT_FALSE(fs::exists(work / "out.png"));
}

// Every mistake must give status 2, a silent standard output, one line on standard error and an
// unchanged folder, whichever step of the run finds it.
TEST_F(HostTest, ErrorsEndWithStatusTwoAndLeaveNoFileBehind) {
    SavePicture(MakePicture(3, 2, 3), work / "in.png");
    const std::string png = ReadFile(work / "in.png");
    // The same good PNG bytes are saved under two wrong names: in.gif has an extension the host
    // does not take, and png_inside.bmp has contents that do not fit its extension.
    WriteFile(work / "in.gif", png);
    WriteFile(work / "png_inside.bmp", png);
    // Forty bytes hold the PNG signature (8), the whole IHDR chunk (25) and 7 bytes of the next
    // chunk, so the picture's size can be read but its pixels cannot.
    WriteFile(work / "cut.png", png.substr(0, 40));
    WriteFile(work / "junk.so", "not a shared object\n");
    // A folder in the output's place: the host can neither write over it nor may it drop a file
    // into it.
    fs::create_directory(work / "taken.png");
    const std::set<std::string> before = FilesIn(work);

    const std::vector<std::vector<std::string>> cases = {
        {"run", "ORMEL_99", "in.png", "out.png"},
        {"run", (work / "junk.so").string(), "in.png", "out.png"},
        {"run", HALF_PLUGIN, "in.png", "out.png"},
        {"info", "ORMEL_99"},
        {"info", HALF_PLUGIN},
        {"run", "ORMEL_01", "missing.png", "out.png"},
        {"run", "ORMEL_01", "cut.png", "out.png"},
        {"run", "ORMEL_01", "png_inside.bmp", "out.png"},
        {"run", "ORMEL_01", "in.gif", "out.png"},
        {"run", "ORMEL_01", "in.png", "out.tif"},
        {"run", "ORMEL_01", "in.png", "missing/out.png"},
        {"run", "ORMEL_01", "in.png", "taken.png"},
        {"run", "ORMEL_01", "in.png", "out.png", "--trace", "missing/trace.txt"},
        {"run", "ORMEL_01", "in.png"},
        {"run", "ORMEL_01", "in.png", "out.png", "extra.png"},
        {"run", "ORMEL_01", "in.png", "out.png", "--frobnicate"},
        {"run", "ORMEL_01", "in.png", "out.png", "--escape-after", "0"},
        {"run", "ORMEL_01", "in.png", "out.png", "--escape-after", "2x"},
        {"run", "ORMEL_01", "in.png", "out.png", "--trace"},
        {"list", "missing"},
        // Names that the system cannot look up, and a folder that cannot be made.
        {"run", std::string(300, 'x'), "in.png", "out.png"},
        {"list", std::string(300, 'x')},
        {"run", "ORMEL_01", "in.png", "--out-dir", "in.png/deeper"},
        {"apply", "ORMEL_01"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        std::string line;
        for (const std::string& word : arguments) line += " " + word;
        SCOPED_TRACE("ormel-host" + line);
        const HostResult run = Host(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        ExpectOneErrorLine(run.err);
        // FilesIn lists names at the top level only, so the inside of taken.png needs the check of
        // its own that follows.
        EXPECT_EQ(FilesIn(work), before);
        EXPECT_TRUE(fs::is_empty(work / "taken.png"));
    }
}

// The title line is text in UTF-8, while title-bytes shows in hex the bytes the plug-in gave. The
// five Japanese characters take two bytes each in code page 932, hence ten bytes. ORMEL_04 is
// given by path, the other by name.
TEST_F(HostTest, InfoReportsTheTitleInTheResourceLanguage) {
    struct InfoCase {
        std::string language;
        std::string plugin;
        std::string expected;
    };
    const InfoCase cases[] = {
        {"LANG=C", "ORMEL_01",
         "title Color Characterize\ntitle-bytes 436f6c6f7220436861726163746572697a65\n"
         "has-options 0\nkind 10\nresult 1\n"},
        // The Japanese title in code page 932, as iconv gives it.
        {"LANG=ja_JP.UTF-8", "ORMEL_01",
         "title 色特徴抽出\ntitle-bytes 904693c192a5928a8f6f\nhas-options 0\nkind 10\nresult 1\n"},
        {"LANG=en_GB.UTF-8", ORMEL_04_PATH,
         "title Posterize\ntitle-bytes 506f73746572697a65\nhas-options 1\nkind 10\nresult 1\n"},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.language + " " + c.plugin);
        // Passing an environment replaces the default LANG=C instead of adding to it, so the host
        // sees exactly one LANG.
        const HostResult info = Host({"info", c.plugin}, {c.language});
        EXPECT_EQ(info.status, 0) << info.err;
        EXPECT_EQ(info.out, c.expected);
    }
}

// Files that are no usable plug-in are left out without a word: half.so, which has a title but no
// FilterProc, junk.so, which does not load, and notes.txt. The same half plug-in is an error when
// info or run names it.
TEST_F(HostTest, ListShowsThePluginsOfAFolderByFileName) {
    const fs::path folder = work / "plugins";
    fs::create_directory(folder);
    fs::copy_file(ORMEL_04_PATH, folder / "ORMEL_04.so");
    fs::copy_file(ORMEL_01_PATH, folder / "ORMEL_01.so");
    fs::copy_file(HALF_PLUGIN, folder / "half.so");
    WriteFile(folder / "junk.so", "not a shared object\n");
    WriteFile(folder / "notes.txt", "ORMEL\n");

    const HostResult list = Host({"list", "plugins"});
    EXPECT_EQ(list.status, 0) << list.err;
    // Each line is file name, title and has-options flag, separated by tabs. ORMEL_04 was copied
    // first, yet the list is in order of name.
    EXPECT_EQ(list.out, "ORMEL_01.so\tColor Characterize\t0\nORMEL_04.so\tPosterize\t1\n");
    EXPECT_EQ(list.err, "");
}

// Each case puts a two-level record in just one folder and compares the output with the two-level
// table. A host that looked elsewhere would find no record, fall back to four levels and fail on
// the bytes.
TEST_F(HostTest, SettingsFolderReachesThePluginAsGiven) {
    struct SettingsCase {
        const char* what;
        std::vector<std::string> options;
        std::vector<std::string> environment;
        fs::path recordFile;
    };
    // The first case must give set2/ormel_04.dat and not set2ormel_04.dat. In the second, HOME is
    // set as well and its folder exists, so XDG_CONFIG_HOME has to win; in the last, an empty
    // XDG_CONFIG_HOME has to count as unset.
    const SettingsCase cases[] = {
        {"--settings-dir without its separator", {"--settings-dir", "set2"}, {},
         "set2/ormel_04.dat"},
        {"XDG_CONFIG_HOME", {}, {"XDG_CONFIG_HOME=" + (root / "xdg").string()},
         root / "xdg" / "ormel" / "ormel_04.dat"},
        {"HOME", {}, {"XDG_CONFIG_HOME="}, root / "home" / ".config" / "ormel" / "ormel_04.dat"},
    };
    // Two levels per channel instead of the default four.
    const std::string twoLevels(8, '\0');
    uint8_t table[256];
    PosterizeTable(PosterizeLevelsFor(0), table);
    const Picture input = MakePicture(5, 4, 3);
    SavePicture(input, work / "in.png");

    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Joining an absolute path replaces `work`, so the relative set2 lands in the work folder
        // and the other two stay where they are.
        const fs::path record = work / c.recordFile;
        fs::create_directories(record.parent_path());
        WriteFile(record, twoLevels);
        std::vector<std::string> arguments = {"run", "ORMEL_04", "in.png", "out.png"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        std::vector<std::string> environment = c.environment;
        environment.push_back("LANG=C");

        const HostResult run = Host(arguments, environment);
        ASSERT_EQ(run.status, 0) << run.err;
        const Picture output = LoadPicture(work / "out.png");
        ASSERT_EQ(output.bytes.size(), input.bytes.size());
        for (size_t i = 0; i < input.bytes.size(); ++i)
            ASSERT_EQ(output.bytes[i], table[input.bytes[i]]) << "byte " << i;
        // A record left behind would not disturb a correct host, but it could hide a lookup in the
        // wrong folder in a later case.
        fs::remove(record);
        fs::remove(work / "out.png");
    }
}

// Line 1 would save the settings if the dialog ever opened.
TEST_F(HostTest, OptionsRefusesAMalformedScriptBeforeAnyDialog) {
    struct BadLine {
        std::string line;
        // The reason, where the case is about its words.
        const char* said = "";
    };
    // Several numbers sit just past a limit: 65536 is the first value that does not fit in 16
    // bits, and 0x01000000 the first that does not fit in the 24 bits of a colour.
    const BadLine badLines[] = {
        {"frob 1"},
        {"click"},
        {"click OK"},
        {"click 1 2"},
        {"click 65536"},
        {"scroll 1001"},
        {"scroll 1001 sideways"},
        {"scroll 1001 thumbtrack 65536"},
        {"scroll 1001 thumbtrack 5 6"},
        {"key space"},
        {"close now"},
        {"picker ok"},
        {"picker ok 8080FF"},
        {"picker ok 0x01000000"},
        {"picker ok 0x0080FF add more"},
        {"picker ok 0x0080FF twice"},
        {"picker cancel 0x0080FF"},
        {"picker maybe"},
        {"screenshot"},
        {"screenshot dialog.gif"},
        {"screenshot a.png b.png"},
        // Control bytes of the line are shown as \xNN, as in an image's name.
        {"click 1\x01\x1b[2J", "a control ID expected, not \"1\\x01\\x1b[2J\""},
        {"frob\x07", "unknown action \"frob\\x07\""},
        // A lossy picture of a dialog is no screenshot.
        {"screenshot dialog.jpg", "dialog.jpg: a screenshot is a PNG, BMP or PPM file (use .png, .bmp or .ppm)"},
        {"screenshot dialog.JPEG", "dialog.JPEG: a screenshot is a PNG, BMP or PPM file"},
        // A byte order mark counts only at the start of the file.
        {"\xEF\xBB\xBF" "click 1", "unknown action"},
    };
    for (const BadLine& bad : badLines) {
        SCOPED_TRACE(bad.line);
        // The bad line is the fourth, after a click, an empty line and a comment, so the
        // "bad.script:4: " expected below also shows that empty and comment lines are counted.
        WriteFile(work / "bad.script", "click 1\n\n# then\n" + bad.line + "\n");
        const HostResult run =
            Host({"options", "ORMEL_04", "--settings-dir", "./", "--script", "bad.script"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        ExpectOneErrorLine(run.err);
        // Where `said` is empty this checks the position alone.
        EXPECT_NE(run.err.find(std::string("bad.script:4: ") + bad.said), std::string::npos) << run.err;
        EXPECT_EQ(FilesIn(work), std::set<std::string>{"bad.script"});
    }

    WriteFile(work / "ok.script", "click 1\n");
    // In turn: no script, a script that does not exist, --script without its value, no plug-in,
    // and a plug-in that has no options, as info reports for ORMEL_01.
    const std::vector<std::vector<std::string>> refused = {
        {"options", "ORMEL_04", "--settings-dir", "./"},
        {"options", "ORMEL_04", "--settings-dir", "./", "--script", "missing.script"},
        {"options", "ORMEL_04", "--settings-dir", "./", "--script"},
        {"options", "--script", "ok.script"},
        {"options", "ORMEL_01", "--settings-dir", "./", "--script", "ok.script"},
    };
    for (const std::vector<std::string>& arguments : refused) {
        SCOPED_TRACE(arguments.back());
        const HostResult run = Host(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        ExpectOneErrorLine(run.err);
        EXPECT_EQ(FilesIn(work), (std::set<std::string>{"bad.script", "ok.script"}));
    }
}

TEST_F(HostTest, OptionsPressesCancelWhenTheScriptCannotGoOn) {
    struct StopCase {
        const char* script;
        const char* out;
        // Where the message points, and whether OK saved the file first.
        const char* where;
        bool saved;
        // The ending's own report first, when the script's action ended the dialog.
        std::string ending = "";
    };
    const StopCase cases[] = {
        {"show 1004\nshow 1099\nclick 1\n", "show 1004 4\n", "stop.script:2: ", false},
        {"scroll 1001 lineright\nshow 1004\n", "show 1004 5\n", "stop.script: ", false},
        {"click 1\n\nshow 1004\n", "result 1\n", "stop.script:3: ", true,
         "ormel-host: OK: settings saved to ./ormel_04.dat\n"},
        // The stand-in keeps no pixels to take a picture of.
        {"show 1004\nscreenshot dialog.png\nclick 1\n", "show 1004 4\n", "stop.script:2: ", false},
        // Actions on a control of the wrong kind: 1004 is the readout, 1001 the bar.
        {"click 1004\nclick 1\n", "", "stop.script:1: control 1004 is not a button; pressed Cancel", false},
        {"scroll 1004 lineright\n", "", "stop.script:1: control 1004 is not a scroll bar", false},
        {"show 1001\npos 1004\n", "show 1001 \n", "stop.script:2: control 1004 is not a scroll bar", false},
        {"state 1001\n", "", "stop.script:1: control 1001 is not a check box or radio button", false},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.script);
        // Without a record each case starts from four levels, and a file found afterwards can only
        // be this case's own.
        fs::remove(work / "ormel_04.dat");
        WriteFile(work / "stop.script", c.script);
        const HostResult run =
            Host({"options", "ORMEL_04", "--settings-dir", "./", "--script", "stop.script"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err.substr(0, c.ending.size()), c.ending);
        // The ending is cut off first because ExpectOneErrorLine accepts just one line. The min
        // matters when standard error is shorter than the ending: substr throws if its start lies
        // past the end.
        const std::string stopped = run.err.substr(std::min(c.ending.size(), run.err.size()));
        ExpectOneErrorLine(stopped);
        EXPECT_NE(stopped.find(c.where), std::string::npos) << run.err;
        EXPECT_EQ(fs::exists(work / "ormel_04.dat"), c.saved);
        EXPECT_FALSE(fs::exists(work / "dialog.png"));
    }
}

// The click on 1015 opens a colour picker and the script has no picker line for it. The host
// cancels the picker, says so on standard error and carries on, so the run still ends with OK and
// status 0.
TEST_F(HostTest, OptionsCancelsAPickerThatNoLineAnswers) {
    WriteFile(work / "pick.script", "click 1015\nshow 1013\nclick 1\n");
    const HostResult run =
        Host({"options", "ORMEL_07", "--settings-dir", "./", "--script", "pick.script"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "show 1013 255\nresult 1\n");
    // The first line, about the picker, is skipped and its words are not checked. Without any
    // newline find gives npos, npos + 1 wraps to 0, and the whole text is compared.
    EXPECT_EQ(run.err.substr(run.err.find('\n') + 1), "ormel-host: OK: settings saved to ./ormel_07.dat\n");
    EXPECT_TRUE(fs::exists(work / "ormel_07.dat"));
}

// Line Pattern draws what the record it loaded says, field by field: the
// defaults, a record of every method and family, and damaged records (a scale
// below 1, negative spacings, a method above 3), which still read and write
// every row with progress as usual.
TEST_F(HostTest, LinePatternDrawsTheRecordItLoads) {
    // Builds the 100-byte record: eight little-endian 32-bit words (32 bytes), 64 filler bytes,
    // the method in two bytes at offset 96 and two zero bytes. Going through uint32_t gives
    // negative values their two's complement bytes, so a scale of -3 becomes FD FF FF FF.
    const auto image = [](const LinePatternOptions& o, uint16_t method) {
        std::string bytes;
        for (int64_t word : {int64_t(o.spacingA), int64_t(o.spacingB), int64_t(o.scale),
                             int64_t(o.families[0]), int64_t(o.families[1]), int64_t(o.families[2]),
                             int64_t(o.families[3]), int64_t(o.paintColor)})
            for (int i = 0; i < 4; ++i) bytes += char(uint32_t(word) >> (8 * i));
        bytes += std::string(64, '\x80');
        return bytes + char(method) + char(method >> 8) + std::string(2, '\0');
    };
    // With `file` false no record is written, and `options` then states the defaults that the
    // filter must use by itself.
    struct Case {
        LinePatternOptions options;
        bool file;
    };
    const Case cases[] = {
        {{8, 28, 1, {1, 1, 0, 0}, kLineDarken, 0x0096FFB4}, false},
        {{3, 5, 2, {0, 1, 1, 1}, kLinePaint, 0x00102030}, true},
        {{7, 0, 1, {0, 0, 0, 1}, kLineLighten, 0}, true},
        {{2, 9, 1, {1, 0, 1, 0}, kLineInvert, 0}, true},
        {{8, 28, 0, {1, 1, 1, 1}, kLineDarken, 0}, true},
        {{8, 28, -3, {1, 1, 1, 1}, kLineDarken, 0}, true},
        {{-8, 4, 1, {1, 1, 1, 1}, kLineInvert, 0}, true},
        {{INT_MIN, -1, 2, {1, 1, 1, 1}, kLineDarken, 0}, true},
        {{1, 1, 1, {1, 1, 1, 1}, 9, 0}, true},
    };
    constexpr int kWidth = 37, kHeight = 23;
    const Picture input = MakePicture(kWidth, kHeight, 3);
    SavePicture(input, work / "in.ppm");
    std::string expectedTrace;
    // Progress comes before every fifth row: rows 0, 5, 10, 15 and 20 of 23 give 0, 21, 43, 65 and
    // 86 per cent, rounded down. The trace does not depend on the options, so one text serves all
    // cases, the damaged records included.
    for (int row = 0; row < kHeight; ++row) {
        if (row % 5 == 0) expectedTrace += "progress 3 " + std::to_string(row * 100 / kHeight) + "\n";
        const std::string columns = " 0 " + std::to_string(kWidth - 1) + " -1\n";
        expectedTrace += "getRow " + std::to_string(row) + columns + "putRow " + std::to_string(row) + columns;
    }
    expectedTrace += "progress 0 0\nresult 1\n";

    for (const Case& c : cases) {
        const LinePatternOptions& o = c.options;
        SCOPED_TRACE(testing::Message() << "A " << o.spacingA << " B " << o.spacingB << " scale "
                                        << o.scale << " method " << o.method);
        // The record of the case before must not reach a case that expects the defaults.
        fs::remove(work / "ormel_10.dat");
        if (c.file) WriteFile(work / "ormel_10.dat", image(o, uint16_t(o.method)));
        const HostResult run = Host({"run", "ORMEL_10", "in.ppm", "out.ppm", "--settings-dir", "./",
                                     "--trace", "trace.txt"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadFile(work / "trace.txt"), expectedTrace);
        const Picture output = LoadPicture(work / "out.ppm");
        ASSERT_EQ(output.bytes.size(), input.bytes.size());
        for (int y = 0; y < kHeight; ++y) {
            std::vector<uint8_t> row;
            for (int x = 0; x < kWidth; ++x) {
                const std::array<uint8_t, 3> rgb = RgbOf(input, y * kWidth + x);
                // LinePatternRowDirect changes a row of blue, green, red bytes in place, so the
                // input is swapped on the way in and the comparison reads each pixel backwards. It
                // gets the same options as the record, damaged values and all.
                row.insert(row.end(), {rgb[2], rgb[1], rgb[0]});
            }
            LinePatternRowDirect(o, y, kWidth, row.data());
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(RgbOf(output, y * kWidth + x),
                          (std::array<uint8_t, 3>{row[3 * x + 2], row[3 * x + 1], row[3 * x]}))
                    << "pixel " << x << ", " << y;
        }
    }
}

}  // namespace
