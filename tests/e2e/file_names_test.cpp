// File names in any language: images in and out, the trace, the script, the
// settings folder and the plug-in's folder, and wildcards, which the Windows
// host expands itself. Wine converts the Unix command line from the locale;
// its ANSI code page (1252 for en_US, 932 for ja_JP) lacks characters of most
// names here, which the Windows host must still reach.
#include "tests/e2e/host_process.h"

namespace {

// Run appends these to the fixture's environment, which already holds LANG=C. LC_ALL outranks
// LANG, so a case's locale decides without LANG having to be taken out.
const std::string kEnglish = "LC_ALL=en_US.UTF-8";
const std::string kJapanese = "LC_ALL=ja_JP.UTF-8";

using FileNamesTest = BothHostsTest;

// Each host's output against the native one's: the same bytes, or for PNG,
// whose encoders differ, the same pixels.
void ExpectSameImage(const fs::path& output, const std::string& nativeBytes) {
    // Every format but PNG must match to the byte. The extension is compared as written, so ".PNG"
    // would take this branch too.
    if (output.extension() != ".png") {
        EXPECT_EQ(ReadFile(output), nativeBytes);
        return;
    }
    // The native bytes need a file because LoadPicture reads from a path. It lies beside the
    // output and goes away again before the checks, so that a later FilesIn on the same folder
    // does not count it.
    const fs::path native = output.parent_path() / "native.png";
    WriteFile(native, nativeBytes);
    const Picture got = LoadPicture(output);
    const Picture expected = LoadPicture(native);
    fs::remove(native);
    // LoadPicture gives an all-zero picture for a file it cannot decode. Without this check two
    // unreadable files would have equal sizes and equal, empty bytes, and would pass as the same
    // image.
    EXPECT_GT(got.width, 0);
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.height, expected.height);
    EXPECT_EQ(got.bytes, expected.bytes);
}

// Takes each pair of names through every host in turn. The native host runs first and its image
// and trace become the reference; a later host must reproduce them under the same names and the
// same locale.
TEST_F(FileNamesTest, ImagesAndTracesOfAnyNameAreReadAndWritten) {
    struct NameCase {
        std::string locale;
        std::string input;
        std::string output;
    };
    const NameCase cases[] = {
        {kEnglish, "日本.png", "出力.bmp"},             // outside code page 1252
        {kEnglish, "café.ppm", "naïve ü.ppm"},          // inside it
        {kJapanese, "café.bmp", "日本語の結果.ppm"},    // outside and inside 932
        {kEnglish, "Ελληνικά.png", "😀 out.png"},        // beyond 16 bits, in UTF-16 a pair
    };
    // Neither code page holds this whole name: 1252 lacks 記録 and 932 lacks é. The trace is
    // therefore out of ANSI reach in every case, even where the image names are not.
    const std::string trace = "記録 é.txt";
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.locale + " " + c.input + " -> " + c.output);
        SavePicture(MakePicture(7, 5, 3), work / c.input);
        // Declared inside the loop over cases, so each case starts with empty strings. An empty
        // nativeImage marks the first host, which is the native one because the fixture puts it at
        // the front of `hosts`.
        std::string nativeImage, nativeTrace;
        for (const auto& host : hosts) {
            SCOPED_TRACE(host.back());
            const HostResult run = Run(host, {"run", "ORMEL_04", c.input, c.output, "--settings-dir",
                                              "none/", "--trace", trace}, {c.locale});
            ASSERT_EQ(run.status, 0) << run.err;
            // The exact set of names catches more than a missing file: an output under a garbled
            // name, a leftover temporary file or a newly made "none" folder would fail here too.
            // The captured streams lie outside `work` and do not count.
            EXPECT_EQ(FilesIn(work), (std::set<std::string>{c.input, c.output, trace}));
            if (nativeImage.empty()) {
                nativeImage = ReadFile(work / c.output);
                nativeTrace = ReadFile(work / trace);
                ASSERT_FALSE(nativeTrace.empty());
            } else {
                ExpectSameImage(work / c.output, nativeImage);
                EXPECT_EQ(ReadFile(work / trace), nativeTrace);
            }
            // Both results go before the next host runs, so that it cannot pass on files its
            // predecessor left behind.
            fs::remove(work / c.output);
            fs::remove(work / trace);
        }
        fs::remove(work / c.input);
    }
}

// The failing name must come back on standard error in UTF-8, byte for byte, whether or not the
// locale's code page can hold it. Each command line is tried with every host in both locales.
TEST_F(FileNamesTest, MessagesNameTheFileAsItWasGiven) {
    struct MessageCase {
        std::vector<std::string> words;
        std::string err;
    };
    // `work` stays empty in this test, so in.png does not exist either. The .tiff case thus also
    // fixes an order: the output's type is refused before a missing input is reported.
    const MessageCase cases[] = {
        {{"run", "ORMEL_04", "存在しない.png", "out.png"}, "ormel-host: 存在しない.png: no such file\n"},
        {{"run", "ORMEL_04", "in.png", "出力.tiff"},
         "ormel-host: 出力.tiff: unsupported image type (use .png, .jpg, .bmp or .ppm)\n"},
        {{"list", "無いフォルダ"}, "ormel-host: 無いフォルダ: not a folder\n"},
        {{"options", "ORMEL_04", "--settings-dir", "none/", "--script", "無い台本.txt"},
         "ormel-host: 無い台本.txt: cannot read the script\n"},
        {{"info", "プラグイン"}, "ormel-host: unknown plug-in: プラグイン\n"},
    };
    for (const MessageCase& c : cases)
        for (const auto& host : hosts)
            for (const std::string& locale : {kEnglish, kJapanese}) {
                // The second word tells the cases apart in a failure message, so each entry of
                // `words` needs at least two.
                SCOPED_TRACE(host.back() + " " + locale + " " + c.words[1]);
                const HostResult run = Run(host, c.words, {locale});
                EXPECT_EQ(run.status, 2);
                EXPECT_EQ(run.err, c.err);
            }
}

// The settings command, a run and the plug-in's own dialog all reach a
// folder of any name; the Windows host hands the plug-ins its short name
// where the ANSI code page cannot say it.
TEST_F(FileNamesTest, SettingsFoldersOfAnyNameReachThePlugin) {
    SavePicture(MakePicture(16, 9, 3), work / "in.ppm");
    WriteFile(work / "台本 é.txt", "scroll 1001 thumbposition 3\nclick 1\n");
    const auto& native = hosts[0];
    // The native host first makes the references under plain names: an image from the defaults,
    // one from levelIndex 6, and the settings record behind the latter. The loop below compares
    // every host and folder with these.
    ASSERT_EQ(Run(native, {"run", "ORMEL_04", "in.ppm", "default.ppm", "--settings-dir", "none/"}).status, 0);
    ASSERT_EQ(Run(native, {"settings", "ORMEL_04", "--settings-dir", "plain/", "levelIndex=6"}).status, 0);
    ASSERT_EQ(Run(native, {"run", "ORMEL_04", "in.ppm", "six.ppm", "--settings-dir", "plain/"}).status, 0);
    const std::string six = ReadFile(work / "six.ppm");
    // If level 6 gave the same image as the defaults, the comparisons below could not tell a
    // folder that was read from one that was ignored.
    ASSERT_NE(six, ReadFile(work / "default.ppm"));
    const std::string savedSix = ReadFile(work / "plain" / "ormel_04.dat");
    // The dialog script overwrites the record in plain/, so savedSix has to be read before this
    // step. The dialog starts from level 6 here, as it does in the loop, which keeps the two
    // resulting records comparable.
    ASSERT_EQ(Run(native, {"options", "ORMEL_04", "--settings-dir", "plain/", "--script", "台本 é.txt"}).status, 0);
    const std::string savedThree = ReadFile(work / "plain" / "ormel_04.dat");
    ASSERT_NE(savedThree, savedSix);

    struct FolderCase {
        std::string locale;
        std::string folder;
    };
    const FolderCase cases[] = {
        {kEnglish, "設定"},          // outside code page 1252
        {kJapanese, "Café ü"},       // outside 932
        {kEnglish, "Café ü"},        // inside 1252
        {kEnglish, "設定/Café 日本"},  // outside, two levels deep
        {kJapanese, "表示 設定"},     // inside 932, where 表's second byte is that of '\'
    };
    for (const FolderCase& c : cases)
        for (const auto& host : hosts) {
            SCOPED_TRACE(host.back() + " " + c.locale + " " + c.folder);
            const std::string dir = c.folder + "/";
            const std::string file = dir + "ormel_04.dat";
            // The plural form is needed for the case with two levels, whose parent does not exist
            // yet.
            fs::create_directories(work / c.folder);
            const HostResult set =
                Run(host, {"settings", "ORMEL_04", "--settings-dir", dir, "levelIndex=6"}, {c.locale});
            EXPECT_EQ(set.status, 0) << set.err;
            EXPECT_EQ(set.err, "settings saved to " + file + "\n");
            EXPECT_EQ(ReadFile(work / file), savedSix);

            const HostResult list = Run(host, {"settings", "ORMEL_04", "--settings-dir", dir}, {c.locale});
            EXPECT_EQ(list.status, 0) << list.err;
            // rfind with position 0 tests for a prefix, as the listing goes on after this. The
            // space behind the 6 keeps a longer number such as 60 from matching. Run strips
            // carriage returns from standard error only, so standard output must have plain
            // newlines from every host.
            EXPECT_EQ(list.out.rfind("from " + file + "\nlevelIndex  6 ", 0), 0u) << list.out;

            const HostResult run =
                Run(host, {"run", "ORMEL_04", "in.ppm", "out.ppm", "--settings-dir", dir}, {c.locale});
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(ReadFile(work / "out.ppm"), six);

            const HostResult options =
                Run(host, {"options", "ORMEL_04", "--settings-dir", dir, "--script", "台本 é.txt"}, {c.locale});
            EXPECT_EQ(options.status, 0) << options.err;
            EXPECT_EQ(options.out, "result 1\n");
            // The record held level 6 until now, so equality with savedThree shows that the dialog
            // wrote to this very folder and did not merely report success.
            EXPECT_EQ(ReadFile(work / file), savedThree);
            // Removes from the first component down: for "設定/Café 日本" that is "設定" with all it
            // holds. Removing only the inner folder would leave the outer one for the next host.
            fs::remove_all(work / fs::path(c.folder).begin()->string());
            fs::remove(work / "out.ppm");

            // The folder gone: the defaults, whatever its name.
            const HostResult missing =
                Run(host, {"run", "ORMEL_04", "in.ppm", "out.ppm", "--settings-dir", dir}, {c.locale});
            EXPECT_EQ(missing.status, 0) << missing.err;
            EXPECT_EQ(ReadFile(work / "out.ppm"), ReadFile(work / "default.ppm"));
            fs::remove(work / "out.ppm");
        }
}

// The plug-ins form the settings path in a buffer of 255 characters and take
// a longer one for a file that cannot be opened or created: the host lists,
// changes and saves by that same limit, and says so where it applies.
TEST_F(FileNamesTest, SettingsPathsLongerThanThePluginTakesAreNotUsed) {
    SavePicture(MakePicture(16, 9, 3), work / "in.ppm");
    const auto& native = hosts[0];
    // The length is given because the bytes after the first are zeros; built from the bare
    // literal, the string would end after one byte. The listing below shows this record as
    // levelIndex 8.
    const std::string levelsTen("\x08\0\0\0\0\0\0\0", 8);
    ASSERT_EQ(Run(native, {"run", "ORMEL_04", "in.ppm", "default.ppm", "--settings-dir", "none/"}).status, 0);
    ASSERT_EQ(Run(native, {"run", "ORMEL_04", "in.ppm", "ten.ppm", "--settings-dir", "none/", "--set",
                           "levelIndex=8"}).status, 0);
    ASSERT_EQ(Run(native, {"run", "ORMEL_04", "in.ppm", "two.ppm", "--settings-dir", "none/", "--set",
                           "levelIndex=0"}).status, 0);
    // The loop tells a record that was read from one that was passed over by these two images, so
    // they must differ.
    ASSERT_NE(ReadFile(work / "ten.ppm"), ReadFile(work / "default.ppm"));

    struct LengthCase {
        // Of the settings file's path as the plug-in is handed it.
        size_t pathLength;
        bool used;
    };
    const LengthCase cases[] = {{255, true}, {256, false}, {260, false}};
    for (const LengthCase& c : cases)
        for (const auto& host : hosts) {
            SCOPED_TRACE(host.back() + " " + std::to_string(c.pathLength));
            // "/ormel_04.dat" has 13 characters, so for 255 the folder is 242 times "s" and a
            // slash, and the 12 characters of the file name bring the path to 255. The longest
            // folder name, 247 for a path of 260, still fits the 255 bytes Linux file systems
            // commonly allow one name.
            const std::string dir = std::string(c.pathLength - std::string("/ormel_04.dat").size(), 's') + "/";
            const std::string file = dir + "ormel_04.dat";
            ASSERT_EQ(file.size(), c.pathLength);
            fs::create_directory(work / dir);
            // Empty for a usable path, so the checks against it below also demand that the host
            // then writes nothing to standard error.
            const std::string note =
                c.used ? "" : "ormel-host: " + dir + ": cannot read the settings (the path is longer than 255 "
                                                     "characters); the defaults are used\n";

            const HostResult save = Run(host, {"settings", "ORMEL_04", "--settings-dir", dir, "levelIndex=8"});
            EXPECT_EQ(save.status, c.used ? 0 : 2);
            EXPECT_EQ(save.err, c.used ? "settings saved to " + file + "\n"
                                       : "ormel-host: settings not saved: the path is longer than 255 characters\n");
            // A refused save must leave no file behind, although the system itself could create
            // one at this path.
            EXPECT_EQ(fs::exists(work / file), c.used);

            // A record stored there all the same: the listing and the run
            // agree with what the plug-in reads.
            WriteFile(work / file, levelsTen);
            const HostResult list = Run(host, {"settings", "ORMEL_04", "--settings-dir", dir});
            EXPECT_EQ(list.status, 0) << list.err;
            EXPECT_EQ(list.err, note);
            const std::string from = c.used ? "from " + file + "\nlevelIndex  8 "
                                            : "from the defaults (no " + file + ")\nlevelIndex  2 ";
            EXPECT_EQ(list.out.rfind(from, 0), 0u) << list.out;

            const HostResult run = Run(host, {"run", "ORMEL_04", "in.ppm", "out.ppm", "--settings-dir", dir});
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, note);
            EXPECT_EQ(ReadFile(work / "out.ppm"), ReadFile(work / (c.used ? "ten.ppm" : "default.ppm")));

            // A value given by --set wins over the stored 8 and over the defaults alike, so the
            // image is the same in every case. The note still appears, and the record must stay as
            // it was: --set holds for one run only.
            const HostResult set = Run(host, {"run", "ORMEL_04", "in.ppm", "out.ppm", "--settings-dir", dir,
                                              "--set", "levelIndex=0"});
            EXPECT_EQ(set.status, 0) << set.err;
            EXPECT_EQ(set.err, note);
            EXPECT_EQ(ReadFile(work / "out.ppm"), ReadFile(work / "two.ppm"));
            EXPECT_EQ(ReadFile(work / file), levelsTen);
            fs::remove_all(work / dir);
            fs::remove(work / "out.ppm");
        }
}

// Lists the folder and then runs the module by a path inside it. The listing is compared whole, so
// the folder may hold only the current host's module, which is removed before the next host's is
// copied in.
TEST_F(FileNamesTest, PluginsInAFolderOfAnyNameLoad) {
    SavePicture(MakePicture(6, 4, 3), work / "in.ppm");
    const fs::path folder = work / "プラグイン é";
    fs::create_directory(folder);
    std::string nativeOutput;
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.back());
        const std::string module = IsWine(host) ? "ORMEL_04.dll" : "ORMEL_04.so";
        // The DLL is taken from beside the Windows host's executable, whose path is the last word
        // of its command; the native module's path is fixed at build time.
        fs::copy_file(IsWine(host) ? fs::path(host.back()).parent_path() / module : fs::path(ORMEL_04_PATH),
                      folder / module);
        const HostResult list = Run(host, {"list", "プラグイン é"}, {kEnglish});
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_EQ(list.out, module + "\tPosterize\t1\n");

        const HostResult run = Run(host, {"run", "プラグイン é/" + module, "in.ppm", "out.ppm",
                                          "--settings-dir", "none/"}, {kEnglish});
        ASSERT_EQ(run.status, 0) << run.err;
        if (nativeOutput.empty()) nativeOutput = ReadFile(work / "out.ppm");
        else EXPECT_EQ(ReadFile(work / "out.ppm"), nativeOutput);
        fs::remove(folder / module);
        fs::remove(work / "out.ppm");
    }
}

// On Windows "Ä.png" and "ä.png" are one file: their outputs in one folder
// would be too.
TEST_F(FileNamesTest, OutputsThatTheSystemTakesForOneAreRefused) {
    fs::create_directories(work / "x");
    fs::create_directories(work / "y");
    SavePicture(MakePicture(3, 2, 3), work / "x" / "Ä.png");
    SavePicture(MakePicture(2, 3, 3), work / "y" / "ä.png");
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.back());
        const HostResult run = Run(host, {"run", "ORMEL_04", "x/Ä.png", "y/ä.png", "--out-dir", "out",
                                          "--format", "ppm", "--settings-dir", "x/"}, {kEnglish});
        // The refusal must come before anything is written, so not even the output folder may
        // exist. Natively the two names differ and both images are made.
        if (IsWine(host)) {
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, "ormel-host: out\\ä.ppm: the output of two inputs\n");
            EXPECT_FALSE(fs::exists(work / "out"));
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(FilesIn(work / "out"), (std::set<std::string>{"Ä.ppm", "ä.ppm"}));
            fs::remove_all(work / "out");
        }
    }
}

// cmd.exe passes wildcards on as typed, and Windows programs expand their
// own; natively the shell has expanded them, and the host takes a "*" as a
// character of the name.
TEST_F(FileNamesTest, TheWindowsHostExpandsWildcardsInItsInputs) {
    // A folder whose name matches *.png, put there to show that only files are taken as inputs.
    fs::create_directories(work / "in" / "sub.png");
    SavePicture(MakePicture(5, 3, 3), work / "in" / "B.png");
    SavePicture(MakePicture(4, 4, 3), work / "in" / "日本.png");
    SavePicture(MakePicture(3, 5, 3), work / "in" / "a.png");
    SavePicture(MakePicture(3, 5, 3), work / "in" / "c.bmp");
    // Its short name, A~1.PNG or the like, matches *.png; the name does not.
    SavePicture(MakePicture(3, 5, 3), work / "in" / "a.png_original");
    fs::create_directory(work / "settings");
    const std::vector<std::string> common = {"--format", "bmp", "--settings-dir", "settings/"};
    const auto words = [&](std::vector<std::string> inputs) {
        std::vector<std::string> all = {"run", "ORMEL_04"};
        all.insert(all.end(), inputs.begin(), inputs.end());
        all.insert(all.end(), common.begin(), common.end());
        return all;
    };
    const auto& native = hosts[0];
    // Made from names spelled out, so what the patterns produce can be compared with a run that
    // needed no expansion.
    const HostResult reference =
        Run(native, words({"in/a.png", "in/B.png", "in/日本.png", "--out-dir", "reference"}));
    ASSERT_EQ(reference.status, 0) << reference.err;
    const HostResult literal = Run(native, words({"in/*.png", "--out-dir", "out"}));
    EXPECT_EQ(literal.status, 2);
    EXPECT_EQ(literal.err, "ormel-host: in/*.png: no such file\n");
    // Does nothing if the folder is not there. The checks on `work` below list its entries
    // exactly, and a leftover "out" would break them.
    fs::remove_all(work / "out");

    for (const auto& host : hosts) {
        // Without ORMEL_WINE_HOST the fixture holds the native host alone, and the test ends here
        // with the checks above.
        if (!IsWine(host)) continue;
        struct PatternCase {
            std::string pattern;
            std::set<std::string> outputs;
        };
        // The first pattern must pass over sub.png, c.bmp and a.png_original. The second shows
        // that either slash will do, that case is ignored, and that ? stands for one character,
        // which leaves out 日本.png with its two.
        const PatternCase matching[] = {
            {"in\\*.png", {"a.bmp", "B.bmp", "日本.bmp"}},
            {"in/?.PNG", {"a.bmp", "B.bmp"}},
            {"in\\日*", {"日本.bmp"}},
        };
        for (const PatternCase& c : matching) {
            SCOPED_TRACE(c.pattern);
            const HostResult run = Run(host, words({c.pattern, "--out-dir", "出力 é"}), {kEnglish});
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(FilesIn(work / "出力 é"), c.outputs);
            for (const std::string& output : c.outputs)
                EXPECT_EQ(ReadFile(work / "出力 é" / output), ReadFile(work / "reference" / output)) << output;
            fs::remove_all(work / "出力 é");
        }

        struct RefusedCase {
            std::vector<std::string> files;
            std::string err;
        };
        // In order: nothing matches, only a folder matches, three files (a, B and 日本) meet a
        // single output name, and a wildcard stands in the folder part.
        const RefusedCase refused[] = {
            {{"in\\*.jpg", "--out-dir", "out"}, "ormel-host: in\\*.jpg: no file matches\n"},
            {{"in\\sub*", "--out-dir", "out"}, "ormel-host: in\\sub*: no file matches\n"},
            {{"in\\*.png", "out.bmp"},
             "ormel-host: in\\*.png: 3 files match, and OUT is one file (several inputs need --out-dir)\n"},
            {{"i?\\a.png", "--out-dir", "out"},
             "ormel-host: i?\\a.png: wildcards stand only in the file's name, not in its folder's\n"},
        };
        for (const RefusedCase& c : refused) {
            SCOPED_TRACE(c.files[0]);
            const HostResult run = Run(host, words(c.files), {kEnglish});
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, c.err);
            // None of the refusals may leave a trace in `work`, not even an empty "out".
            EXPECT_EQ(FilesIn(work), (std::set<std::string>{"in", "reference", "settings"}));
        }

        // The first input in name order, as Windows lists a folder (B.png
        // after a.png), is the first to run.
        const HostResult first =
            Run(host, words({"in\\*.png", "--out-dir", "out", "--fail-alloc"}), {kEnglish});
        // The failed run names the input it was working on, which reveals the order. Sorted by
        // bytes, "B" (66) would come before "a" (97) and the message would name in\B.png.
        EXPECT_EQ(first.status, 3);
        EXPECT_NE(first.err.find(" on in\\a.png "), std::string::npos) << first.err;
    }
}

}  // namespace
