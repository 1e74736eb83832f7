// FilterOption end to end: load, dialog, save on OK only, and the settings
// file byte for byte around it.
#include <gtest/gtest.h>

#include "filters/color_target/hue_color/hue_color_ids.h"
#include "filters/tone/posterize/posterize_ids.h"
#include "tests/dialogs/plugin_dialog.h"

namespace {

// One row per plug-in. `defaults` is the complete record, compared byte for byte with the file
// that OK writes when there was none.
struct PluginCase {
    const char* name;
    const char* path;
    const char* fileName;
    Bytes defaults;
};

// The order counts: OkWithoutAChangeWritesTheRecordAsLoaded takes rows 0 and 1 by index and pairs
// them with Posterize and Hue->Color records.
const PluginCase kPlugins[] = {
    {"Posterize", ORMEL_04_PATH, "ormel_04.dat", PosterizeRecord(2, 0)},
    {"Hue->Color", ORMEL_07_PATH, "ormel_07.dat", HueColorRecord(255, 0x000080FF, 0)},
    {"Value->Color", ORMEL_05_PATH, "ormel_05.dat", TwoColorRecord(200, 200, 0x0000FFFF, 0x000000FF)},
    {"Saturation->Color", ORMEL_06_PATH, "ormel_06.dat", TwoColorRecord(64, 64, 0x000080FF, 0x0080FFFF)},
};

using OptionFlow = PluginDialogTest;

// Passed to OpenOptions as it stands where nothing is changed, or called as the last step of a
// longer driver.
void PressOk(HWND dialog) { EXPECT_TRUE(standin::Click(dialog, IDOK)); }
void PressCancel(HWND dialog) { EXPECT_TRUE(standin::Click(dialog, IDCANCEL)); }

// OpenOptions gives 1 for Cancel as well as for OK, so the result says that the dialog ran, not
// that anything was saved; the folder's entries tell the two apart. Cancel goes first, while there
// is still no file for it to leave behind.
TEST_F(OptionFlow, WithoutAFileCancelLeavesNoneAndOkWritesExactlyTheDefaults) {
    for (const PluginCase& p : kPlugins) {
        SCOPED_TRACE(p.name);
        const PluginExports plugin = Load(p.path);
        ASSERT_NE(plugin.option, nullptr);
        EXPECT_EQ(OpenOptions(plugin, PressCancel), 1);
        EXPECT_TRUE(FolderEntries().empty());
        EXPECT_EQ(OpenOptions(plugin, PressOk), 1);
        EXPECT_EQ(ReadFile(dir / p.fileName), p.defaults);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{p.fileName});
        // The plug-ins share one folder, so a file left here would fail the next row's check for
        // an empty folder.
        fs::remove(dir / p.fileName);
    }
}

TEST_F(OptionFlow, PosterizeCancelAfterAChangeKeepsTheFileAndTheRunUsesIt) {
    const PluginExports plugin = Load(ORMEL_04_PATH);
    const Bytes file = PosterizeRecord(5, 0x11223344);
    WriteFile(dir / "ormel_04.dat", file);
    OpenOptions(plugin, [](HWND dialog) {
        // One page is two levels: the file's index 5 becomes 7, and the readout shows the index
        // plus 2, so 9.
        standin::Scroll(dialog, POSTERIZE_LEVELS_BAR, SB_PAGERIGHT, 0);
        EXPECT_EQ(standin::ControlText(dialog, POSTERIZE_LEVELS_READOUT), u"9");
        PressCancel(dialog);
    });
    EXPECT_EQ(ReadFile(dir / "ormel_04.dat"), file);
    // 130 is level 128 of 7 (levelIndex 5), 127 of 9 (levelIndex 7).
    EXPECT_EQ(RunOnPixel(plugin, {130, 130, 130}), (std::array<uint8_t, 3>{128, 128, 128}));
}

TEST_F(OptionFlow, HueColorCancelAfterChangingEverythingKeepsTheFileAndTheRunUsesIt) {
    const PluginExports plugin = Load(ORMEL_07_PATH);
    // Nonzero trailing bytes, so that the comparison after Cancel covers them too.
    const Bytes file = HueColorRecord(128, 0x000080FF, 1, {0x5A, 0xA5});
    WriteFile(dir / "ormel_07.dat", file);
    // The picker both adds a custom colour and confirms blue (COLORREF is 0x00BBGGRR), so Cancel
    // has two changes from one picker to discard.
    standin::SetColorPickerDriver([](const CHOOSECOLORA& choose) -> std::optional<COLORREF> {
        standin::PickerAddCustomColor(choose, 0x00FF0000);
        return 0x00FF0000;
    });
    OpenOptions(plugin, [](HWND dialog) {
        // Thirteen pages bring 128 down to 0 as long as a page is at least 10; pages beyond the
        // end are held at 0.
        for (int i = 0; i < 13; ++i) standin::Scroll(dialog, HUE_COLOR_LEVEL_BAR, SB_PAGELEFT, 0);
        EXPECT_EQ(standin::ControlText(dialog, HUE_COLOR_LEVEL_READOUT), u"0");
        standin::Click(dialog, HUE_COLOR_TRANSLATE);
        standin::Click(dialog, HUE_COLOR_SELECT);
        // Shows that the picked colour did reach the dialog; otherwise the unchanged file below
        // would prove nothing about Cancel.
        EXPECT_EQ(standin::SwatchColor(dialog, HUE_COLOR_SWATCH), 0x00FF0000u);
        PressCancel(dialog);
    });
    EXPECT_EQ(ReadFile(dir / "ormel_07.dat"), file);
    // Red united with the file's target at the file's level 128; the
    // cancelled level 0 would leave it red.
    EXPECT_EQ(RunOnPixel(plugin, {0, 0, 255}), (std::array<uint8_t, 3>{0, 85, 255}));
}

// OK saves the record as it stands: a short file's missing tail is what the
// record held before, a long file's excess is dropped, unused bytes stay.
TEST_F(OptionFlow, OkWithoutAChangeWritesTheRecordAsLoaded) {
    // Works on its own copy and overwrites the leading bytes, so `start` must not be longer than
    // the record. With {5} over index 7 and word 0x01020304 the result is index 5 and the same
    // word.
    auto replaceStart = [](Bytes record, const Bytes& start) {
        std::copy(start.begin(), start.end(), record.begin());
        return record;
    };
    // Both records differ from the plug-ins' defaults, so a missing tail filled from the defaults
    // would not pass for one kept from the earlier load.
    const Bytes posterizeBefore = PosterizeRecord(7, 0x01020304);
    const Bytes hueBefore = HueColorRecord(200, 0x00112233, 1, {9, 9}, 0x00445566);
    // One whole little-endian word, 0x40, and half of the next: the cut falls inside a word, so
    // the load has to keep single bytes, not whole fields.
    const Bytes hueShort = {0x40, 0, 0, 0, 0xB4, 0xFF};
    // `file` is what lies on disk when the dialog opens and `saved` what OK must leave there. In
    // the long file row three words go in and the two of the Posterize record come out.
    const struct {
        const char* what;
        const PluginCase& plugin;
        Bytes before;  // a full file loaded first
        Bytes file;
        Bytes saved;
    } cases[] = {
        {"reserved word", kPlugins[0], posterizeBefore, PosterizeRecord(3, 0xDEADBEEF),
         PosterizeRecord(3, 0xDEADBEEF)},
        {"one byte", kPlugins[0], posterizeBefore, {5}, replaceStart(posterizeBefore, {5})},
        {"long file", kPlugins[0], posterizeBefore, Words({1, 2, 3}), Words({1, 2})},
        {"reserved bytes", kPlugins[1], hueBefore,
         HueColorRecord(17, 0x00ABCDEF, 1, {0xFE, 0x01}, 0x00010203),
         HueColorRecord(17, 0x00ABCDEF, 1, {0xFE, 0x01}, 0x00010203)},
        {"six bytes", kPlugins[1], hueBefore, hueShort, replaceStart(hueBefore, hueShort)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PluginExports plugin = Load(c.plugin.path);
        const fs::path path = dir / c.plugin.fileName;
        WriteFile(path, c.before);
        // The pixel's result does not matter. The run makes the plug-in load `before`, so its
        // record holds known bytes when the shorter file is read over it.
        RunOnPixel(plugin, {1, 2, 3});
        WriteFile(path, c.file);
        OpenOptions(plugin, PressOk);
        EXPECT_EQ(ReadFile(path), c.saved);
    }
}

// The directory is put before the file name as it is, with no separator added: "plugins" and
// "ormel_04.dat" give "pluginsormel_04.dat" beside the folder.
TEST_F(OptionFlow, DirectoryWithoutSeparatorGluesTheFileNameToIt) {
    const PluginExports plugin = Load(ORMEL_04_PATH);
    fs::create_directories(dir / "plugins");
    WriteFile(dir / "pluginsormel_04.dat", PosterizeRecord(6, 0));
    // A decoy where a joined path would look. Reading it would show 3 instead of 8, and saving to
    // it would change its index 1.
    WriteFile(dir / "plugins" / "ormel_04.dat", PosterizeRecord(1, 0));
    OpenOptions(plugin, (dir / "plugins").string(), [](HWND dialog) {
        EXPECT_EQ(standin::ControlText(dialog, POSTERIZE_LEVELS_READOUT), u"8");
        standin::Scroll(dialog, POSTERIZE_LEVELS_BAR, SB_LINERIGHT, 0);
        PressOk(dialog);
    });
    EXPECT_EQ(ReadFile(dir / "pluginsormel_04.dat"), PosterizeRecord(7, 0));
    EXPECT_EQ(ReadFile(dir / "plugins" / "ormel_04.dat"), PosterizeRecord(1, 0));
}

// OK whose save fails at any step keeps the former file byte for byte, or
// leaves none, and no temporary beside it.
TEST_F(OptionFlow, ASaveThatFailsAtAnyStepKeepsTheOldFileAndLeavesNothingElse) {
    using standin::FileCall;
    const PluginExports plugin = Load(ORMEL_04_PATH);
    const Bytes file = PosterizeRecord(3, 0x01020304);
    // `bytesWritten` matters to the short write, which stops after 3 of the record's 8 bytes.
    const struct {
        const char* what;
        FileCall call;
        DWORD bytesWritten;
    } faults[] = {
        {"create", FileCall::Create, 0}, {"short write", FileCall::Write, 3},
        {"flush", FileCall::Flush, 0},   {"close", FileCall::Close, 0},
        {"move", FileCall::Move, 0},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.what);
        // The fault is set once the dialog is up and the settings are loaded, so it meets a call
        // of the save and not one of the load. The scroll comes first so that a save that went
        // through would differ from the old file.
        const auto changeAndFailingOk = [&](HWND dialog) {
            standin::Scroll(dialog, POSTERIZE_LEVELS_BAR, SB_LINERIGHT, 0);
            standin::FailNextFileCall(fault.call, ERROR_DISK_FULL, fault.bytesWritten);
            PressOk(dialog);
        };
        fs::remove(dir / "ormel_04.dat");
        // Still 1: a failed save does not show in the result.
        EXPECT_EQ(OpenOptions(plugin, changeAndFailingOk), 1);
        EXPECT_TRUE(FolderEntries().empty());

        WriteFile(dir / "ormel_04.dat", file);
        EXPECT_EQ(OpenOptions(plugin, changeAndFailingOk), 1);
        EXPECT_EQ(ReadFile(dir / "ormel_04.dat"), file);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"ormel_04.dat"});
        // Drops a fault that no call has used up, so it cannot strike in the next row.
        standin::ClearFileFaults();
    }
}

// A link where the settings file is: it is read through, and OK replaces the
// link with the record, never writing into what it points at.
TEST_F(OptionFlow, ALinkedSettingsFileIsReadThroughAndReplacedNotWrittenThrough) {
    const PluginExports plugin = Load(ORMEL_04_PATH);
    const Bytes elsewhere = PosterizeRecord(6, 0);
    WriteFile(dir / "elsewhere.dat", elsewhere);
    fs::create_symlink(dir / "elsewhere.dat", dir / "ormel_04.dat");
    OpenOptions(plugin, [](HWND dialog) {
        EXPECT_EQ(standin::ControlText(dialog, POSTERIZE_LEVELS_READOUT), u"8");
        standin::Scroll(dialog, POSTERIZE_LEVELS_BAR, SB_LINERIGHT, 0);
        PressOk(dialog);
    });
    // Reading follows links, so the contents alone could not tell a replaced link from one written
    // through; this check and the one on elsewhere.dat do.
    EXPECT_FALSE(fs::is_symlink(dir / "ormel_04.dat"));
    EXPECT_EQ(ReadFile(dir / "ormel_04.dat"), PosterizeRecord(7, 0));
    EXPECT_EQ(ReadFile(dir / "elsewhere.dat"), elsewhere);
}

TEST_F(OptionFlow, ADialogThatCannotOpenSavesNothing) {
    const PluginExports plugin = Load(ORMEL_04_PATH);
    // Holds for both openings below. The result is then 0, and the driver gets no dialog to press
    // OK in.
    standin::SetDialogCreationFailure(true);
    EXPECT_EQ(OpenOptions(plugin, PressOk), 0);
    EXPECT_TRUE(FolderEntries().empty());
    // A short file would come back full length from a save.
    WriteFile(dir / "ormel_04.dat", {5});
    EXPECT_EQ(OpenOptions(plugin, PressOk), 0);
    EXPECT_EQ(ReadFile(dir / "ormel_04.dat"), Bytes{5});
}

// The path holds 255 characters: at most 243 of directory before the 12 of
// "ormel_04.dat". A longer directory is neither read nor written.
TEST_F(OptionFlow, AnOverlongDirectoryNeverGetsAFile) {
    const PluginExports plugin = Load(ORMEL_04_PATH);
    std::string longest = settingsDir;
    // Pads the last part of the path with "d". The fixture's directory must be shorter than 242
    // characters, or this would cut it to some other path.
    longest.resize(242, 'd');
    longest += "/";
    ASSERT_EQ(longest.size(), 243u);
    // One character more, 244, which with the file name makes 256. It lies beside the longest
    // directory, not inside it.
    const std::string tooLong = longest.substr(0, 242) + "e/";
    fs::create_directories(longest);
    fs::create_directories(tooLong);
    // Index 8 would read as 10, so the readout shows whether this file was loaded.
    WriteFile(tooLong + "ormel_04.dat", PosterizeRecord(8, 0));

    OpenOptions(plugin, longest, PressOk);
    EXPECT_EQ(ReadFile(longest + "ormel_04.dat"), PosterizeRecord(2, 0));
    OpenOptions(plugin, tooLong, [](HWND dialog) {
        EXPECT_EQ(standin::ControlText(dialog, POSTERIZE_LEVELS_READOUT), u"4");  // the defaults
        PressOk(dialog);
    });
    EXPECT_EQ(ReadFile(tooLong + "ormel_04.dat"), PosterizeRecord(8, 0));
    // With the file gone, OK must not create one either; the empty folder also rules out a
    // leftover temporary.
    fs::remove(tooLong + "ormel_04.dat");
    OpenOptions(plugin, tooLong, PressOk);
    EXPECT_TRUE(fs::is_empty(tooLong));
}

}  // namespace
