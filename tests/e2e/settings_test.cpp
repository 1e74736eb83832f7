// ormel-host settings and run --set over every record layout that the host
// knows: a plug-in's layout added to the host's list is covered here.
#include <sys/resource.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <sstream>

#include "host/records/record_layouts.h"
#include "roster/ormel_roster.h"
#include "tests/e2e/host_process.h"

namespace {

// The plug-in of the roster that keeps the layout.
std::string PluginOf(const RecordLayout& layout) {
    // Matches by address, not by content, so the layout has to be the very object the roster
    // points at. A layout without a plug-in records a non-fatal failure and yields an empty name,
    // which lets the caller run on to its own checks.
    for (const RosterPlugin& plugin : kRoster)
        if (plugin.layout == &layout) return plugin.name;
    ADD_FAILURE() << layout.settingsFileName << " is no plug-in's layout in the roster";
    return "";
}

// The settings file a plug-in of the roster keeps.
std::string SettingsFileOf(const std::string& plugin) {
    // Compares the name's text and passes over entries with a null layout, which is how the roster
    // marks a plug-in that keeps no settings.
    for (const RosterPlugin& entry : kRoster)
        if (plugin == entry.name && entry.layout) return entry.layout->settingsFileName;
    ADD_FAILURE() << plugin << " keeps no settings in the roster";
    return "";
}

// The braces pick string's iterator-range constructor, so zero bytes inside the record are kept
// and the result compares directly with what ReadFile returns.
std::string Bytes(const std::vector<uint8_t>& record) { return {record.begin(), record.end()}; }

std::vector<uint8_t> DefaultRecord(const RecordLayout& layout) {
    // Starts from zeros, so whatever ApplyFieldDefaults leaves alone has a known value when whole
    // files are compared.
    std::vector<uint8_t> record(size_t(layout.size), 0);
    ApplyFieldDefaults(layout, record.data());
    return record;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the newline and gives no extra empty line for a final one, so the number of
    // lines can be held against the number of fields.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Upper(std::string text) {
    // The cast matters: toupper is undefined for a negative char, which bytes above 0x7F are where
    // char is signed.
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A value written as a person writes it, and the element it stores.
struct Written {
    std::string text;
    // The element's 32 bits as SetFieldElement takes them; a negative number is held in its two's
    // complement form, so -1 is 0xFFFFFFFF.
    uint32_t stored;
};

// Both ends of what the field takes, in each way it can be written.
std::vector<Written> AcceptedValues(const RecordField& field) {
    // The order of each list counts. Callers take the first entry as a plain valid assignment and
    // the last as a change to save or run with, so keep the upper end, or a value unlike the
    // first, at the back.
    switch (field.kind) {
        case kFieldNumber:
            return {{std::to_string(field.minimum), uint32_t(field.minimum)},
                    {std::to_string(field.maximum), uint32_t(field.maximum)}};
        // Black and white read the same in either byte order, so the third value is the one that
        // would show red and blue swapped. Its mixed-case digits check that both cases are read.
        case kFieldColor:
        case kFieldCustomColors:
            // #RRGGBB goes into the COLORREF as 0x00BBGGRR.
            return {{"#000000", 0}, {"#FFFFFF", 0x00FFFFFF}, {"#12a4Bc", 0x00BCA412}};
        // Words and digits are both taken, and ON shows that the word's case does not count.
        case kFieldCheck: return {{"off", 0}, {"on", 1}, {"0", 0}, {"1", 1}, {"ON", 1}};
        case kFieldChoice: {
            // The maximum doubles as the index of the last label, so a choice counts from 0 and
            // needs maximum + 1 labels.
            const std::string last = field.labels[field.maximum];
            return {{field.labels[0], 0},
                    {Upper(last), uint32_t(field.maximum)},
                    {"0", 0},
                    {std::to_string(field.maximum), uint32_t(field.maximum)}};
        }
        case kFieldReserved: break;
    }
    // A reserved field gives an empty list. Callers must skip that kind before they take the first
    // or last entry.
    return {};
}

// Values the dialog cannot produce, or that are not values at all.
std::vector<std::string> RefusedValues(const RecordField& field) {
    switch (field.kind) {
        case kFieldNumber:
            // Widened to 64 bits before stepping outside the range, since a limit at the very end
            // of int32_t would overflow. For 0..255 the first two are -1 and 256; the last text is
            // too large for 32 bits altogether.
            return {std::to_string(int64_t(field.minimum) - 1), std::to_string(int64_t(field.maximum) + 1),
                    "x", "1.5", "", "0x1", "99999999999"};
        case kFieldColor:
        // In turn: a digit short, a digit too many, digits that are not hexadecimal, no #, the raw
        // stored form, and nothing at all.
        case kFieldCustomColors: return {"#12345", "#1234567", "#GG0000", "123456", "0x0080FF", ""};
        case kFieldCheck: return {"2", "-1", "yes", ""};
        case kFieldChoice: return {std::to_string(field.maximum + 1), "-1", "maybe", ""};
        case kFieldReserved: break;
    }
    // A reserved field takes no value, not even the zeros it may already hold.
    return {"0", "00"};
}

// The FIELD words of one field's elements: two ends for the custom colours.
std::vector<std::pair<std::string, int32_t>> ElementNames(const RecordField& field) {
    // The number beside each name is the element index for SetFieldElement, so a field of a single
    // element goes by its bare name and index 0.
    if (field.kind != kFieldCustomColors) return {{field.name, 0}};
    // With a count of 16 this gives customColors[0] and customColors[15].
    return {{std::string(field.name) + "[0]", 0},
            {std::string(field.name) + "[" + std::to_string(field.count - 1) + "]", field.count - 1}};
}

// Runs its tests once per layout, given as a pointer by the instantiation at the end. The helpers
// derive the plug-in's name and the file's path from that layout, so the tests name no plug-in
// themselves.
class SettingsTest : public HostTest,
                     public testing::WithParamInterface<const RecordLayout*> {
protected:
    const RecordLayout& Layout() const { return *GetParam(); }
    std::string Plugin() const { return PluginOf(Layout()); }
    fs::path File() const { return work / Layout().settingsFileName; }

    HostResult Settings(const std::vector<std::string>& assignments) {
        // The folder is relative to the host's working directory and has to be the same place as
        // the fixture's work folder, because File() looks there for what the host saved.
        std::vector<std::string> arguments = {"settings", Plugin(), "--settings-dir", "./"};
        arguments.insert(arguments.end(), assignments.begin(), assignments.end());
        return Host(arguments);
    }
};

// Lists once without a file and once with a file of defaults. The first listing is checked field
// by field; the second then needs only to equal it, apart from the line that names the source.
TEST_P(SettingsTest, ListFromNoFileShowsTheDefaultsOfEveryField) {
    const HostResult none = Settings({});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.err, "");
    // Listing must not create the settings file as a side effect.
    EXPECT_TRUE(FilesIn(work).empty());
    const std::vector<std::string> lines = Lines(none.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], std::string("from the defaults (no ./") + Layout().settingsFileName + ")");

    // One line per field; each shows its default.
    size_t at = 1;
    // Walks fields and lines in step, so the listing must keep the layout's order. The bound is
    // asserted before each access, as a missing line would otherwise read past the vector.
    for (int32_t f = 0; f < Layout().fieldCount; ++f) {
        const RecordField& field = Layout().fields[f];
        ASSERT_LT(at, lines.size());
        const std::string& line = lines[at++];
        const std::string name = field.name;
        SCOPED_TRACE(line);
        // rfind from position 0 is a prefix test. Two spaces at least must follow the name, while
        // the value may start further right where names are padded to a column.
        ASSERT_EQ(line.rfind(name + "  ", 0), 0u);
        const size_t value = line.find_first_not_of(' ', name.size());
        // Two hexadecimal digits stand for each reserved byte, so four zero bytes print as
        // 00000000. Such a line has no range or default, hence the early continue.
        if (field.kind == kFieldReserved) {
            EXPECT_EQ(line.substr(value), std::string(size_t(field.bytes) * 2, '0') +
                                              "  reserved, kept as it stands");
            continue;
        }
        // The two leading spaces belong to the marks: a value may itself contain single spaces, as
        // in "2 (levels 4)", and ends where the mark begins.
        const size_t range = line.find("  range ");
        const size_t fallback = line.find("  default ");
        ASSERT_NE(range, std::string::npos);
        ASSERT_NE(fallback, std::string::npos);
        if (field.hasDefault) {
            // The mark "  default " is 10 characters long, so the text after it is the default as
            // printed and must match the value exactly.
            EXPECT_EQ(line.substr(value, range - value), line.substr(fallback + 10));
        } else {
            EXPECT_EQ(line.substr(fallback + 10), "none");
        }
    }
    // Nothing may follow the last field's line.
    EXPECT_EQ(at, lines.size());

    // The same values from a file that holds the defaults.
    WriteFile(File(), Bytes(DefaultRecord(Layout())));
    const HostResult full = Settings({});
    ASSERT_EQ(full.status, 0) << full.err;
    std::vector<std::string> fullLines = Lines(full.out);
    EXPECT_EQ(fullLines[0], std::string("from ./") + Layout().settingsFileName);
    // The heading differs by design, so it is levelled before the two listings are compared whole.
    fullLines[0] = lines[0];
    EXPECT_EQ(fullLines, lines);
}

TEST_P(SettingsTest, ShortFileReplacesTheStartOfAZeroRecord) {
    // Just over half the record: 5 bytes of 8, or 41 of 80, so the file can end in the middle of a
    // field.
    const size_t length = size_t(Layout().size) / 2 + 1;
    std::string bytes;
    // Bytes run from 0x11 to 0x77 and start over after seven. None is zero, so file bytes cannot
    // be mistaken for padding, and the period of seven keeps neighbouring four-byte words
    // different.
    for (size_t i = 0; i < length; ++i) bytes += char(0x11 * (i % 7 + 1));
    WriteFile(File(), bytes);
    const HostResult listed = Settings({});
    ASSERT_EQ(listed.status, 0) << listed.err;

    // The reference is the same bytes filled up with zeros to the full size; its listing must
    // agree with the short file's in all but the heading.
    std::string padded = bytes + std::string(size_t(Layout().size) - length, '\0');
    WriteFile(work / "full.dat", padded);
    fs::create_directory(work / "full");
    WriteFile(work / "full" / Layout().settingsFileName, padded);
    const HostResult full =
        Host({"settings", Plugin(), "--settings-dir", "full"});
    ASSERT_EQ(full.status, 0) << full.err;
    std::vector<std::string> lines = Lines(listed.out), fullLines = Lines(full.out);
    EXPECT_EQ(lines[0], "from ./" + std::string(Layout().settingsFileName) + " (" +
                            std::to_string(length) + " of " + std::to_string(Layout().size) +
                            " bytes; the rest zero)");
    lines.erase(lines.begin());
    fullLines.erase(fullLines.begin());
    EXPECT_EQ(lines, fullLines);

    // A change writes the whole record: the file's bytes, zeros, the change.
    const RecordField* changed = nullptr;
    // The test steps f down before the body runs, so the body sees fieldCount - 1 down to 0 and
    // stops at the last field that can be assigned.
    for (int32_t f = Layout().fieldCount; f-- > 0 && !changed;)
        if (Layout().fields[f].kind != kFieldReserved) changed = &Layout().fields[f];
    ASSERT_NE(changed, nullptr);
    // The last element with the last accepted value, so for custom colours the change falls at the
    // far end of the array.
    const std::pair<std::string, int32_t> element = ElementNames(*changed).back();
    const Written value = AcceptedValues(*changed).back();
    const HostResult set = Settings({element.first + "=" + value.text});
    ASSERT_EQ(set.status, 0) << set.err;
    // Built from the zero-padded file rather than from DefaultRecord: were defaults to slip into
    // the part the file lacks, this comparison would fail.
    std::vector<uint8_t> expected(padded.begin(), padded.end());
    SetFieldElement(*changed, expected.data(), element.second, value.stored);
    EXPECT_EQ(ReadFile(File()), Bytes(expected));
}

TEST_P(SettingsTest, EveryFieldTakesBothEndsOfItsRange) {
    for (int32_t f = 0; f < Layout().fieldCount; ++f) {
        const RecordField& field = Layout().fields[f];
        if (field.kind == kFieldReserved) continue;
        for (const auto& [name, index] : ElementNames(field)) {
            for (const Written& value : AcceptedValues(field)) {
                const std::string assignment = name + "=" + value.text;
                SCOPED_TRACE(assignment);
                // The host builds a change on the file it finds, so without this the previous
                // assignment would still be in the record and the expected bytes would be wrong.
                fs::remove(File());
                const HostResult set = Settings({assignment});
                ASSERT_EQ(set.status, 0) << set.err;
                EXPECT_EQ(set.out, "");
                // The confirmation goes to the error stream, which leaves standard output empty
                // for a change.
                EXPECT_EQ(set.err, std::string("settings saved to ./") + Layout().settingsFileName + "\n");
                std::vector<uint8_t> expected = DefaultRecord(Layout());
                SetFieldElement(field, expected.data(), index, value.stored);
                // Comparing the whole file also shows that the change touched no neighbouring
                // field.
                EXPECT_EQ(ReadFile(File()), Bytes(expected));
                // The record is the sole file left, so no temporary may stay behind after a save.
                EXPECT_EQ(FilesIn(work), std::set<std::string>{Layout().settingsFileName});
            }
        }
    }
}

TEST_P(SettingsTest, RefusedAssignmentsNameTheFieldAndWriteNothing) {
    // A file the plug-in might have saved, with bytes in its reserved fields.
    std::vector<uint8_t> before = DefaultRecord(Layout());
    // Reserved bytes become A0, A1, A2 and so on. A host that rewrote the file from defaults or
    // zeros would alter them and be caught by the comparison after each refusal.
    for (int32_t f = 0; f < Layout().fieldCount; ++f)
        if (Layout().fields[f].kind == kFieldReserved)
            for (int32_t i = 0; i < Layout().fields[f].bytes; ++i)
                before[size_t(Layout().fields[f].offset + i)] = uint8_t(0xA0 + i);
    WriteFile(File(), Bytes(before));

    // Each pair holds an assignment and a part of the message it must bring. The empty assignment
    // has no equals sign and so fails before any field is looked up.
    std::vector<std::pair<std::string, std::string>> refused = {
        {"nosuchfield=1", "no field nosuchfield"},
        {"", "FIELD=VALUE expected"},
    };
    // Found during the walk over the fields but used after it, so refusals gathered for fields
    // before the first assignable one are also preceded by a valid change.
    std::string firstAssignable;
    for (int32_t f = 0; f < Layout().fieldCount; ++f) {
        const RecordField& field = Layout().fields[f];
        const std::string name = field.name;
        if (field.kind != kFieldReserved && firstAssignable.empty())
            firstAssignable = ElementNames(field)[0].first + "=" + AcceptedValues(field)[0].text;
        // The reason gives the field's own name even where the assignment has an index:
        // customColors[0]=#12345 must say "customColors takes".
        for (const auto& element : ElementNames(field))
            for (const std::string& value : RefusedValues(field))
                refused.push_back({element.first + "=" + value, name + " takes "});
        // A bare name lacks the value, and this is reported ahead of the field's kind: a reserved
        // field gets the same reason.
        refused.push_back({name, "FIELD=VALUE expected"});
        // An array needs an index from 0 to count - 1, so with 16 colours [16] is the first beyond
        // the end. The other assignable kinds refuse an index, even [0] with a valid value.
        if (field.kind == kFieldCustomColors) {
            refused.push_back({name + "=#000000", "needs an index"});
            refused.push_back({name + "[" + std::to_string(field.count) + "]=#000000", "index out of range"});
            refused.push_back({name + "[-1]=#000000", "index out of range"});
            refused.push_back({name + "[x]=#000000", "FIELD[INDEX]=VALUE expected"});
        } else if (field.kind != kFieldReserved) {
            refused.push_back({name + "[0]=" + AcceptedValues(field)[0].text, "has no elements"});
        }
    }
    for (const auto& [assignment, reason] : refused) {
        SCOPED_TRACE(assignment);
        // A valid change before the refused one is not saved either.
        const HostResult set = Settings({firstAssignable, assignment});
        EXPECT_EQ(set.status, 2);
        EXPECT_EQ(set.out, "");
        ExpectOneErrorLine(set.err);
        // The message must repeat the assignment as it was typed, right after the program's name,
        // so that the user can tell which of several was refused.
        EXPECT_EQ(set.err.rfind("ormel-host: " + assignment + ": ", 0), 0u) << set.err;
        EXPECT_NE(set.err.find(reason), std::string::npos) << set.err;
        EXPECT_EQ(ReadFile(File()), Bytes(before));
        EXPECT_EQ(FilesIn(work), std::set<std::string>{Layout().settingsFileName});
    }
}

// For each assignable field, a run with --set over a folder of defaults must give the same output
// file as a run on settings saved with that change.
TEST_P(SettingsTest, RunSetIsTheSavedChangeForOneRun) {
    SavePicture(MakePicture(9, 7, 3), work / "in.png");
    for (int32_t f = 0; f < Layout().fieldCount; ++f) {
        const RecordField& field = Layout().fields[f];
        if (field.kind == kFieldReserved) continue;
        const std::string assignment =
            ElementNames(field)[0].first + "=" + AcceptedValues(field).back().text;
        SCOPED_TRACE(assignment);
        // Both folders start afresh for each field: the saved one is missing, so the host begins
        // from the defaults and makes the folder itself, and the kept one holds those defaults as
        // a file. The two runs thus differ solely in how the change reaches them.
        fs::remove_all(work / "saved");
        fs::remove_all(work / "kept");
        fs::create_directories(work / "kept");
        const std::string kept = Bytes(DefaultRecord(Layout()));
        WriteFile(work / "kept" / Layout().settingsFileName, kept);

        const HostResult once = Host({"run", Plugin(), "in.png", "once.png", "--settings-dir", "kept",
                                      "--set", assignment});
        ASSERT_EQ(once.status, 0) << once.err;
        // A change given with --set must not reach the settings file.
        EXPECT_EQ(ReadFile(work / "kept" / Layout().settingsFileName), kept);
        ASSERT_EQ(Host({"settings", Plugin(), "--settings-dir", "saved", assignment}).status, 0);
        const HostResult saved = Host({"run", Plugin(), "in.png", "saved.png", "--settings-dir", "saved"});
        ASSERT_EQ(saved.status, 0) << saved.err;
        // Whole output files are compared, which works because one host writes both.
        EXPECT_EQ(ReadFile(work / "once.png"), ReadFile(work / "saved.png"));
    }
    // An unknown field must stop the run before any output appears.
    const HostResult refused =
        Host({"run", Plugin(), "in.png", "out.png", "--settings-dir", "kept", "--set", "nosuchfield=1"});
    EXPECT_EQ(refused.status, 2);
    ExpectOneErrorLine(refused.err);
    EXPECT_FALSE(fs::exists(work / "out.png"));
}

// The listing's exact form, as the README shows it.
TEST_F(HostTest, SettingsListingReadsAsTheDialogShowsIt) {
    // Built by hand to fix the byte layout: 07 00 00 00 is level 7, low byte first; 12 34 56 00 is
    // #123456; 64 zeros are the 16 custom colours; 01 00 is hueMode; AB CD is reserved. That makes
    // 76 bytes, and "tail" brings the file to 80. The explicit lengths are needed because a
    // literal would otherwise end at its first zero.
    WriteFile(work / "ormel_07.dat", std::string("\x07\0\0\0\x12\x34\x56\0", 8) + std::string(64, '\0') +
                                         std::string("\1\0\xAB\xCD", 4) + "tail");
    const HostResult hue = Host({"settings", "ORMEL_07", "--settings-dir", "."});
    ASSERT_EQ(hue.status, 0) << hue.err;
    const std::vector<std::string> lines = Lines(hue.out);
    // The heading and five fields. This must be an assertion, since the lines are indexed without
    // a check below.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "from ./ormel_07.dat (its first 76 of 80 bytes)");
    EXPECT_EQ(lines[1], "level         7  range 0..255  default 255");
    EXPECT_EQ(lines[2], "targetColor   #123456  range any colour #RRGGBB  default #FF8000");
    // Sixteen equal colours fold into a single "all".
    EXPECT_EQ(lines[3],
              "customColors  all #000000  range 16 colours #RRGGBB, set one at a time as "
              "customColors[0..15]  default all #808080");
    EXPECT_EQ(lines[4], "hueMode       unite  range translate or unite (or 0..1)  default translate");
    EXPECT_EQ(lines[5], "reserved      abcd  reserved, kept as it stands");

    // Custom colours that differ are listed one after the other.
    WriteFile(work / "ormel_07.dat", std::string("\x07\0\0\0\x12\x34\x56\0\x01\x02\x03\0", 12));
    // The file now ends after 12 bytes, inside the array: its first colour is 01 02 03 and the
    // other fifteen are the zeros that fill a short record.
    const std::vector<std::string> mixed = Lines(Host({"settings", "ORMEL_07", "--settings-dir", "."}).out);
    ASSERT_EQ(mixed.size(), 6u);
    std::string listed = "customColors  #010203";
    for (int i = 1; i < 16; ++i) listed += " #000000";
    // The compared part includes the two spaces after the list, so a seventeenth colour would be
    // noticed.
    EXPECT_EQ(mixed[3].substr(0, listed.size() + 2), listed + "  ");

    // Where the dialog shows another number, its name and that number follow.
    const HostResult posterize = Host({"settings", "ORMEL_04", "--settings-dir", "none"});
    ASSERT_EQ(posterize.status, 0) << posterize.err;
    // Levels are the index plus 2: the stored 2 shows as 4, and the range 0..8 as 2..10.
    EXPECT_EQ(posterize.out,
              "from the defaults (no none/ormel_04.dat)\n"
              "levelIndex  2 (levels 4)  range 0..8 (levels 2..10)  default 2 (levels 4)\n"
              "reserved    00000000  reserved, kept as it stands\n");
    const HostResult softly = Host({"settings", "ORMEL_08", "--settings-dir", "none"});
    ASSERT_EQ(softly.status, 0) << softly.err;
    // Reach is twice the range less 1, so 3 shows as 5 and 8 as 15, with the odd numbers between.
    EXPECT_EQ(Lines(softly.out).at(1),
              "range        3 (reach 5)  range 1..8 (reach 1, 3, .., 15)  default 3 (reach 5)");

    // Listing a plug-in that keeps no settings succeeds with a plain statement, but trying to
    // change one is an error.
    const HostResult none = Host({"settings", "ORMEL_01", "--settings-dir", "none"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "ORMEL_01 has no settings\n");
    EXPECT_EQ(none.err, "");
    const HostResult change = Host({"settings", "ORMEL_01", "--settings-dir", "none", "level=1"});
    EXPECT_EQ(change.status, 2);
    EXPECT_EQ(change.err, "ormel-host: level=1: ORMEL_01 has no settings\n");
    EXPECT_TRUE(FilesIn(work).count("ormel_07.dat"));
    // Neither the listings nor the refused change may create the folder they were pointed at.
    EXPECT_FALSE(fs::exists(work / "none"));
}

// A settings file far longer than its record is read only as far as the
// record and one byte more, as the plug-in reads it: with 400 MB of address
// space the host lists it, changes it and runs on it, and the listing gives
// the file's length.
TEST_F(HostTest, LongSettingsFileIsReadOnlyAsFarAsItsRecord) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    // A binary PPM of 4 by 2 pixels: the header, then 24 bytes of equal samples.
    WriteFile(work / "in.ppm", "P6 4 2 255\n" + std::string(4 * 2 * 3, '\x70'));
    const std::string record("\x05\0\0\0\0\0\0\0", 8);
    // 3 GiB, 3221225472 bytes. The cast comes before the shift because 3 << 30 does not fit an
    // int. The length is also beyond a signed 32-bit number, so the listing shows whether the host
    // counts sizes in something wider.
    const uintmax_t length = uintmax_t(3) << 30;
    struct Case {
        std::vector<std::string> words;
        std::string out;
        // The settings file afterwards: the long file kept, or the record saved alone.
        std::string saved;
    };
    // One case each for listing, changing and running. An empty saved text means that the file
    // must still have its full length.
    const Case cases[] = {
        {{"settings", "ORMEL_04", "--settings-dir", "long"},
         "from long/ormel_04.dat (its first 8 of 3221225472 bytes)\n"
         "levelIndex  5 (levels 7)  range 0..8 (levels 2..10)  default 2 (levels 4)\n"
         "reserved    00000000  reserved, kept as it stands\n",
         ""},
        {{"settings", "ORMEL_04", "--settings-dir", "long", "levelIndex=3"}, "", std::string("\x03\0\0\0\0\0\0\0", 8)},
        {{"run", "ORMEL_04", "in.ppm", "out.ppm", "--settings-dir", "long", "--set", "levelIndex=4"}, "", ""},
    };
    fs::create_directories(work / "long");
    const fs::path file = work / "long" / "ormel_04.dat";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.words[0] + " " + test.words.back());
        // Written again for each case, since the case that changes a setting leaves just the
        // 8-byte record. resize_file then extends the file with zeros without this test holding
        // them in memory.
        WriteFile(file, record);
        fs::resize_file(file, length);
        // The host inherits the limit from this process, so it is lowered just around the call.
        // Only the soft limit changes: an ordinary process may raise that again up to the hard
        // one, which is what makes restoring it possible.
        rlimit original{};
        getrlimit(RLIMIT_AS, &original);
        rlimit limited = original;
        limited.rlim_cur = 400u << 20;
        setrlimit(RLIMIT_AS, &limited);
        const HostResult run = Host(test.words);
        setrlimit(RLIMIT_AS, &original);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, test.out);
        // The length is asked of the file system, as reading the long file back would take 3 GiB
        // here.
        if (test.saved.empty())
            EXPECT_EQ(fs::file_size(file), length);
        else
            EXPECT_EQ(ReadFile(file), test.saved);
    }
#endif
}

// Field names in any case, the dialog's own numbers under their shown
// names, and the nearest name offered for one that is not there.
TEST_F(HostTest, FieldsByAnyNameAndShownValues) {
    SavePicture(MakePicture(9, 7, 3), work / "in.png");
    struct Taken {
        const char* plugin;
        const char* assignment;
        std::string file;  // what the change alone saves over the defaults
    };
    // A four-byte field with its low byte first; enough here because the stored numbers are all
    // below 256.
    const auto word = [](uint8_t low) { return std::string(1, char(low)) + std::string(3, '\0'); };
    const std::string on = word(1);
    // Shown numbers turn back into stored ones: levels=10 is stored as 10 - 2 = 8, and reach=11 as
    // (11 + 1) / 2 = 6. The files hold the other fields' defaults too, such as the three effects
    // that are on for ORMEL_08.
    const Taken taken[] = {
        {"ORMEL_04", "levelindex=5", word(5) + word(0)},
        {"ORMEL_04", "LEVELS=4", word(2) + word(0)},
        {"ORMEL_04", "levels=2", word(0) + word(0)},
        {"ORMEL_04", "Levels=10", word(8) + word(0)},
        {"ORMEL_08", "reach=15", word(8) + on + on + on},
        {"ORMEL_08", "REACH=1", word(1) + on + on + on},
        {"ORMEL_08", "Range=2", word(2) + on + on + on},
        {"ORMEL_09", "reach=11", word(6) + on + on + on},
        {"ORMEL_09", "effectred=off", word(1) + word(0) + on + on},
        {"ORMEL_03", "BURNLEVEL=7", word(7) + word(0)},
    };
    for (const Taken& c : taken) {
        SCOPED_TRACE(c.assignment);
        // Without this a second change to the same plug-in would build on the first rather than on
        // the defaults.
        fs::remove_all(work / "s");
        const HostResult set = Host({"settings", c.plugin, "--settings-dir", "s", c.assignment});
        ASSERT_EQ(set.status, 0) << set.err;
        EXPECT_EQ(ReadFile(work / "s" / SettingsFileOf(c.plugin)), c.file);
    }
    const std::string customs = Host({"settings", "ORMEL_07", "--settings-dir", "s", "CustomColors[15]=#010203"}).err;
    EXPECT_EQ(customs, "settings saved to s/ormel_07.dat\n");
    // customColors[15] starts at byte 68: 4 for level, 4 for targetColor and 15 times 4 for the
    // colours before it.
    EXPECT_EQ(ReadFile(work / "s" / "ormel_07.dat").substr(68, 4), std::string("\x01\x02\x03\0", 4));

    struct Refused {
        const char* plugin;
        const char* assignment;
        const char* err;
    };
    // The message repeats the name as typed, then gives the range in the form the user chose, with
    // the other form in brackets. An even reach inside the range has its own reason, apart from
    // one out of range. "reservd" gets no suggestion, although a reserved field is close, because
    // that field cannot be assigned.
    const Refused refused[] = {
        {"ORMEL_04", "levels=11", "levels=11: out of range; levels takes 2..10 (levelIndex 0..8)"},
        {"ORMEL_04", "levels=1", "levels=1: out of range; levels takes 2..10 (levelIndex 0..8)"},
        {"ORMEL_04", "LEVELINDEX=9", "LEVELINDEX=9: out of range; levelIndex takes 0..8 (levels 2..10)"},
        {"ORMEL_04", "reservd=1",
         "reservd=1: no field reservd in ormel_04.dat; its fields: levelIndex (or levels)"},
        {"ORMEL_08", "reach=4", "reach=4: not one the dialog shows; reach takes 1, 3, .., 15 (range 1..8)"},
        {"ORMEL_09", "reach=13", "reach=13: out of range; reach takes 1, 3, .., 11 (range 1..6)"},
        {"ORMEL_09", "reach=x", "reach=x: not a whole number; reach takes 1, 3, .., 11 (range 1..6)"},
        {"ORMEL_04", "levelindx=5",
         "levelindx=5: no field levelindx in ormel_04.dat (did you mean levelIndex?); "
         "its fields: levelIndex (or levels)"},
        {"ORMEL_08", "raech=5",
         "raech=5: no field raech in ormel_08.dat (did you mean reach?); its fields: range (or reach), "
         "effectRed, effectGreen, effectBlue"},
        {"ORMEL_04", "frobnicate=1",
         "frobnicate=1: no field frobnicate in ormel_04.dat; its fields: levelIndex (or levels)"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.assignment);
        const HostResult set = Host({"settings", c.plugin, "--settings-dir", "refused", c.assignment});
        EXPECT_EQ(set.status, 2);
        EXPECT_EQ(set.err, std::string("ormel-host: ") + c.err + "\n");
        const HostResult run = Host({"run", c.plugin, "in.png", "out.png", "--set", c.assignment});
        EXPECT_EQ(run.status, 2);
        // Both commands must refuse with the same line, so a change to the wording has to reach
        // both.
        EXPECT_EQ(run.err, set.err);
    }
    EXPECT_FALSE(fs::exists(work / "refused"));

    // --set takes the shown forms as settings does.
    for (const auto& [shown, stored] : {std::pair{"levels=6", "levelIndex=4"}, {"LEVELS=3", "levelindex=1"}}) {
        // The folder does not exist, so both runs start from the defaults: levels=6 must act as
        // index 4, and LEVELS=3 as index 1.
        ASSERT_EQ(Host({"run", "ORMEL_04", "in.png", "shown.png", "--settings-dir", "none", "--set", shown}).status, 0);
        ASSERT_EQ(Host({"run", "ORMEL_04", "in.png", "stored.png", "--settings-dir", "none", "--set", stored}).status, 0);
        EXPECT_EQ(ReadFile(work / "shown.png"), ReadFile(work / "stored.png")) << shown;
    }
}

// A value that only a damaged file holds: the listing flags it and says what
// the filter makes of it, and the filter does that. `same` is the stored
// value that runs to the same bytes; kUnchanged: every pixel as it was read;
// kRefused: the filter refuses; kUntold: nothing the run can show.
constexpr int64_t kUnchanged = INT64_MIN, kRefused = INT64_MIN + 1, kUntold = INT64_MIN + 2;

TEST_F(HostTest, ListingFlagsADamagedValueWithWhatTheFilterDoesWithIt) {
    struct Damaged {
        const char* plugin;
        const char* field;
        uint32_t stored;
        const char* listed;  // the value as the listing shows it
        // Wider than the stored 32 bits, so the three marks near INT64_MIN cannot collide with a
        // real value such as -11.
        int64_t same;
    };
    // The listed texts can be worked out from the stored bits: 99 shows as 99 + 2 = 101 levels.
    // 0x01FF8000 runs without its top byte, leaving 00, 80, FF from the lowest byte up, which
    // reads as #0080FF. Where no run reads the field, the value to compare with is simply its
    // default.
    const Damaged cases[] = {
        {"ORMEL_04", "levelIndex", 99, "99 (levels 101; outside 0..8; runs as it stands)", kUntold},
        {"ORMEL_04", "levelIndex", 254, "254 (levels 256; outside 0..8; every pixel is written back unchanged)",
         kUnchanged},
        {"ORMEL_04", "levelIndex", uint32_t(-1), "-1 (levels 1; outside 0..8; every pixel is written back unchanged)",
         kUnchanged},
        {"ORMEL_07", "level", 300, "300 (outside 0..255; runs as 255)", 255},
        {"ORMEL_07", "level", uint32_t(-4), "-4 (outside 0..255; runs as 0)", 0},
        {"ORMEL_07", "targetColor", 0x01FF8000, "0x01FF8000 (outside #000000..#FFFFFF; runs as #0080FF)",
         0x00FF8000},
        {"ORMEL_07", "hueMode", 2, "2 (outside 0..1; every pixel keeps its hue)", kUntold},
        {"ORMEL_07", "customColors", 0x02000000,
         "all 0x02000000 (outside #000000..#FFFFFF; no run reads it)", 0x00808080},
        {"ORMEL_06", "highLevel", 256, "256 (outside 0..255; runs as 255)", 255},
        {"ORMEL_05", "lowColor", 0xFF0000FF, "0xFF0000FF (outside #000000..#FFFFFF; runs as #FF0000)",
         0x000000FF},
        {"ORMEL_03", "burnLevel", 20, "20 (outside 1..7; runs as 11)", 11},
        {"ORMEL_03", "burnLevel", uint32_t(-30), "-30 (outside 1..7; runs as -11)", -11},
        {"ORMEL_03", "burnLevel", 9, "9 (outside 1..7; runs as it stands)", kUntold},
        {"ORMEL_02", "redPlus", 13, "13 (outside 0..5; runs as 12)", 12},
        {"ORMEL_02", "greenPlus", uint32_t(-2),
         "-2 (outside 0..5; runs as it stands: below 0, less lift than at 0, down to none)", kUntold},
        {"ORMEL_08", "range", 0, "0 (reach -1; outside 1..8; runs as 1, reach 1)", 1},
        {"ORMEL_08", "range", 9,
         "9 (reach 17; outside 1..8; runs as it stands where the image with its wider margins fits in memory)",
         kUntold},
        {"ORMEL_08", "range", 1 << 20, "1048576 (reach 2097151; outside 1..8; the run is refused)", kRefused},
        {"ORMEL_09", "range", uint32_t(-7), "-7 (reach -15; outside 1..6; runs as 1, reach 1)", 1},
        // The shown numbers of the extremes, beyond 32 bits.
        {"ORMEL_09", "range", uint32_t(INT32_MIN),
         "-2147483648 (reach -4294967297; outside 1..6; runs as 1, reach 1)", 1},
        {"ORMEL_04", "levelIndex", uint32_t(INT32_MAX),
         "2147483647 (levels 2147483649; outside 0..8; every pixel is written back unchanged)", kUnchanged},
        {"ORMEL_09", "effectRed", 2, "2 (outside 0..1; runs as on)", 1},
        {"ORMEL_08", "effectBlue", uint32_t(-1), "-1 (outside 0..1; runs as on)", 1},
        {"ORMEL_10", "spacingA", uint32_t(-1), "-1 (outside 0..50; set A is off)", 0},
        {"ORMEL_10", "spacingB", 60, "60 (outside 0..50; runs as it stands)", kUntold},
        {"ORMEL_10", "scale", 0, "0 (outside 1..8; both sets are off)", kUnchanged},
        {"ORMEL_10", "draw30", 2, "2 (outside 0..1; runs as off)", 0},
        {"ORMEL_10", "method", 4, "4 (outside 0..3; the pixels on the lines stay as they are)", kUnchanged},
    };
    const Picture input = MakePicture(13, 11, 3);
    SavePicture(input, work / "in.png");
    for (const Damaged& c : cases) {
        SCOPED_TRACE(std::string(c.plugin) + " " + c.field + " " + c.listed);
        const RecordLayout& layout = *RecordLayoutFor(SettingsFileOf(c.plugin));
        const RecordField* field = nullptr;
        for (int32_t f = 0; f < layout.fieldCount; ++f)
            if (std::string(layout.fields[f].name) == c.field) field = &layout.fields[f];
        ASSERT_NE(field, nullptr);
        // Saves a record of defaults with the one field replaced, so that a difference in the
        // output can come from that field alone. All its elements are set, which is why the
        // damaged custom colours are listed as "all".
        const auto saveWith = [&](const std::string& folder, uint32_t value) {
            std::vector<uint8_t> record = DefaultRecord(layout);
            for (int32_t i = 0; i < field->count; ++i) SetFieldElement(*field, record.data(), i, value);
            fs::create_directories(work / folder);
            WriteFile(work / folder / layout.settingsFileName, Bytes(record));
        };
        saveWith("damaged", c.stored);
        const HostResult listing = Host({"settings", c.plugin, "--settings-dir", "damaged"});
        ASSERT_EQ(listing.status, 0) << listing.err;
        bool found = false;
        // The space after the name keeps "level" from matching a longer name such as levelIndex.
        for (const std::string& line : Lines(listing.out))
            if (line.rfind(std::string(c.field) + " ", 0) == 0) {
                found = true;
                const size_t value = line.find_first_not_of(' ', std::strlen(c.field));
                EXPECT_EQ(line.substr(value, line.find("  range ") - value), c.listed);
            }
        // Without this check a listing that lacked the field's line would pass, as the comparison
        // sits inside the match.
        EXPECT_TRUE(found) << listing.out;

        const HostResult run = Host({"run", c.plugin, "in.png", "damaged.png", "--settings-dir", "damaged"});
        if (c.same == kRefused) {
            // Status 3 sets a run that fails on its settings apart from the 2 given for a wrong
            // argument.
            EXPECT_EQ(run.status, 3);
            EXPECT_FALSE(fs::exists(work / "damaged.png"));
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.err;
        if (c.same == kUnchanged) {
            // Decoded pixels are compared here, not files: the input was written by the test's own
            // encoder, so its bytes need not match the host's PNG.
            EXPECT_EQ(LoadPicture(work / "damaged.png").bytes, input.bytes);
        } else if (c.same != kUntold) {
            // A negative equivalent wraps to its stored form: -11 becomes 0xFFFFFFF5.
            saveWith("same", uint32_t(c.same));
            ASSERT_EQ(Host({"run", c.plugin, "in.png", "same.png", "--settings-dir", "same"}).status, 0);
            EXPECT_EQ(ReadFile(work / "damaged.png"), ReadFile(work / "same.png"));
        }
        // The next case may expect a refusal and check that no output exists, so this one's must
        // be gone.
        fs::remove(work / "damaged.png");
    }
}

INSTANTIATE_TEST_SUITE_P(KnownLayouts, SettingsTest, testing::ValuesIn(KnownRecordLayouts()),
                         [](const testing::TestParamInfo<const RecordLayout*>& info) {
                             // Tests are named after the plug-in. GoogleTest wants these names
                             // unique and made of letters, digits and underscores, which a name
                             // such as ORMEL_07 meets.
                             return PluginOf(*info.param);
                         });

}  // namespace
