// The settings folder never blocks a run: runs and listings create no
// folder and take one that is missing or cannot be read for the defaults;
// saves create it, or say in one line why they cannot.
#include "filters/tone/posterize/posterize.h"
#include "tests/e2e/host_process.h"

namespace {

using SettingsFolderTest = HostTest;

// Every file and folder under `folder`, by its path inside it.
std::set<std::string> TreeOf(const fs::path& folder) {
    std::set<std::string> paths;
    // Paths are made relative to `folder` so that they can be compared with the short names in a
    // case's `created`. The set also makes the order of the walk irrelevant.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        paths.insert(fs::relative(entry.path(), folder).string());
    return paths;
}

// The cases share one root and run in table order, so what one creates is there for the next. The
// run before any save has to come ahead of the first save, which makes the "fresh" folders.
TEST_F(SettingsFolderTest, RunsAndListingsCreateNothingAndSavesSayWhyTheyCannot) {
    SavePicture(MakePicture(4, 3, 3), work / "in.png");
    WriteFile(work / "ok.script", "click 1\n");
    WriteFile(root / "homefile", "");
    // A HOME that is a file: the default folder can never be made.
    const std::string blocked = (root / "homefile" / ".config" / "ormel").string() + "/";
    // Nothing of this path exists at the start, not even the home folder itself, so the first save
    // has to make three levels of folders.
    const std::string fresh = (root / "fresh" / ".config" / "ormel").string() + "/";
    // One name of 300 characters is over the 255 that Linux file systems commonly allow, so the
    // system itself refuses the path.
    const std::string longName(300, 'x');
    // The whole line expected on standard error when a run or listing falls back on the defaults.
    // `folder` must end in a slash, as the host prints it.
    const auto defaults = [](const std::string& folder, const std::string& reason) {
        return "ormel-host: " + folder + ": cannot read the settings (" + reason + "); the defaults are used\n";
    };
    const std::string unnamed = "no settings folder: neither XDG_CONFIG_HOME nor HOME is set";

    // `home` is relative to the test's root, and an empty one gives an empty HOME, which the host
    // must treat like one that is not set. `err` is the complete text of standard error, so ""
    // means that nothing may be said.
    struct FolderCase {
        const char* what;
        std::string home;
        std::vector<std::string> words;
        int status;
        std::string err;
        // Created by the command, inside the test's folder.
        std::set<std::string> created;
        // The run's output has Posterize's two levels that --set asks for.
        bool twoLevels;
    };
    const FolderCase cases[] = {
        {"a plug-in without settings", "homefile", {"run", "ORMEL_01", "in.png", "out.png"}, 0, "", {}, false},
        {"a plug-in with settings", "homefile", {"run", "ORMEL_04", "in.png", "out.png"}, 0,
         defaults(blocked, "no such folder"), {}, false},
        {"a run's own change", "homefile", {"run", "ORMEL_04", "in.png", "out.png", "--set", "levelIndex=0"}, 0,
         defaults(blocked, "no such folder"), {}, true},
        {"a listing", "homefile", {"settings", "ORMEL_04"}, 0, "", {}, false},
        {"a save", "homefile", {"settings", "ORMEL_04", "levelIndex=0"}, 2,
         "ormel-host: " + blocked + ": cannot create the settings folder (Not a directory)\n", {}, false},
        {"a dialog", "homefile", {"options", "ORMEL_04", "--script", "ok.script"}, 2,
         "ormel-host: " + blocked + ": cannot create the settings folder (Not a directory)\n", {}, false},
        {"a run before any save", "fresh", {"run", "ORMEL_04", "in.png", "out.png"}, 0,
         defaults(fresh, "no such folder"), {}, false},
        {"the first save", "fresh", {"settings", "ORMEL_04", "levelIndex=0"}, 0,
         "settings saved to " + fresh + "ormel_04.dat\n",
         {"fresh", "fresh/.config", "fresh/.config/ormel", "fresh/.config/ormel/ormel_04.dat"}, false},
        {"no HOME, no settings", "", {"run", "ORMEL_01", "in.png", "out.png"}, 0, "", {}, false},
        {"no HOME", "", {"run", "ORMEL_04", "in.png", "out.png"}, 0,
         "ormel-host: " + unnamed + "; the defaults are used\n", {}, false},
        {"no HOME, a run's own change", "", {"run", "ORMEL_04", "in.png", "out.png", "--set", "levelIndex=0"}, 0,
         "ormel-host: " + unnamed + "; the defaults are used\n", {}, true},
        {"no HOME, a listing", "", {"settings", "ORMEL_04"}, 2, "ormel-host: " + unnamed + "\n", {}, false},
        // A folder the user names is spoken of for any plug-in.
        {"a missing folder named", "home", {"run", "ORMEL_01", "in.png", "out.png", "--settings-dir", "missing"}, 0,
         defaults("missing/", "no such folder"), {}, false},
        {"a file named as the folder", "home", {"settings", "ORMEL_04", "--settings-dir", "in.png"}, 0,
         defaults("in.png/", "not a folder"), {}, false},
        {"the system's reason", "home", {"run", "ORMEL_04", "in.png", "out.png", "--settings-dir", longName}, 0,
         defaults(longName + "/", "File name too long"), {}, false},
        {"a save under a file", "home", {"settings", "ORMEL_04", "--settings-dir", "in.png/deeper", "levelIndex=0"},
         2, "ormel-host: in.png/deeper/: cannot create the settings folder (Not a directory)\n", {}, false},
    };
    // The expected output byte for each input byte at level index 0, taken from the filter's own
    // table code. Only the cases with `twoLevels` use it.
    uint8_t twoLevels[256];
    PosterizeTable(PosterizeLevelsFor(0), twoLevels);
    // The input is read back from its file, so that it and the output pass through the same loader
    // before their bytes are compared.
    const Picture input = LoadPicture(work / "in.png");

    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // An output left by an earlier case could pass for this one's. It goes before the tree is
        // recorded, so it is not in `before` either.
        fs::remove(work / "out.png");
        const std::set<std::string> before = TreeOf(root);
        const std::string home = c.home.empty() ? "" : (root / c.home).string();
        // The expected reasons, such as "Not a directory", are the system's own texts in English,
        // which LANG=C asks for.
        const HostResult run = Host(c.words, {"LANG=C", "HOME=" + home});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        if (c.words[0] == "run") {
            const Picture output = LoadPicture(work / "out.png");
            // Equal sizes are required first because the loop below indexes both pictures with one
            // counter.
            ASSERT_EQ(output.bytes.size(), input.bytes.size());
            // The flag is part of the loop's condition, so in the other cases no byte is compared
            // and a readable output of the right size is enough.
            for (size_t i = 0; c.twoLevels && i < input.bytes.size(); ++i)
                ASSERT_EQ(output.bytes[i], twoLevels[input.bytes[i]]) << "byte " << i;
            // The output is no part of `created`, so it has to be gone before the tree is listed
            // again.
            fs::remove(work / "out.png");
        }
        std::set<std::string> expected = before;
        expected.insert(c.created.begin(), c.created.end());
        std::set<std::string> after = TreeOf(root);
        // These two paths are taken out of both sets, so it does not matter whether they were
        // there before the command.
        after.erase("streams/out");
        after.erase("streams/err");
        expected.erase("streams/out");
        expected.erase("streams/err");
        EXPECT_EQ(after, expected);
    }
    // Level index 0 and a reserved field of zeros make eight zero bytes. The default index is 2,
    // so this is the saved change and not the defaults, and no later case has altered it.
    EXPECT_EQ(ReadFile(root / "fresh" / ".config" / "ormel" / "ormel_04.dat"), std::string(8, '\0'));
}

}  // namespace
