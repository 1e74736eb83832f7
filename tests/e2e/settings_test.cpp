// ormel-host settings and run --set over every record layout that the host
// knows: a plug-in's layout added to the host's list is covered here.
#include <cctype>
#include <sstream>

#include "host/records/record_layouts.h"
#include "tests/e2e/host_process.h"

namespace {

// ORMEL_NN for ormel_NN.dat.
std::string PluginOf(const RecordLayout& layout) {
    std::string name = fs::path(layout.settingsFileName).stem().string();
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string Bytes(const std::vector<uint8_t>& record) { return {record.begin(), record.end()}; }

std::vector<uint8_t> DefaultRecord(const RecordLayout& layout) {
    std::vector<uint8_t> record(size_t(layout.size), 0);
    ApplyFieldDefaults(layout, record.data());
    return record;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A value written as a person writes it, and the element it stores.
struct Written {
    std::string text;
    uint32_t stored;
};

// Both ends of what the field takes, in each way it can be written.
std::vector<Written> AcceptedValues(const RecordField& field) {
    switch (field.kind) {
        case kFieldNumber:
            return {{std::to_string(field.minimum), uint32_t(field.minimum)},
                    {std::to_string(field.maximum), uint32_t(field.maximum)}};
        case kFieldColor:
        case kFieldCustomColors:
            // #RRGGBB goes into the COLORREF as 0x00BBGGRR.
            return {{"#000000", 0}, {"#FFFFFF", 0x00FFFFFF}, {"#12a4Bc", 0x00BCA412}};
        case kFieldCheck: return {{"off", 0}, {"on", 1}, {"0", 0}, {"1", 1}, {"ON", 1}};
        case kFieldChoice: {
            const std::string last = field.labels[field.maximum];
            return {{field.labels[0], 0},
                    {Upper(last), uint32_t(field.maximum)},
                    {"0", 0},
                    {std::to_string(field.maximum), uint32_t(field.maximum)}};
        }
        case kFieldReserved: break;
    }
    return {};
}

// Values the dialog cannot produce, or that are not values at all.
std::vector<std::string> RefusedValues(const RecordField& field) {
    switch (field.kind) {
        case kFieldNumber:
            return {std::to_string(int64_t(field.minimum) - 1), std::to_string(int64_t(field.maximum) + 1),
                    "x", "1.5", "", "0x1", "99999999999"};
        case kFieldColor:
        case kFieldCustomColors: return {"#12345", "#1234567", "#GG0000", "123456", "0x0080FF", ""};
        case kFieldCheck: return {"2", "-1", "yes", ""};
        case kFieldChoice: return {std::to_string(field.maximum + 1), "-1", "maybe", ""};
        case kFieldReserved: break;
    }
    return {"0", "00"};
}

// The FIELD words of one field's elements: two ends for the custom colours.
std::vector<std::pair<std::string, int32_t>> ElementNames(const RecordField& field) {
    if (field.kind != kFieldCustomColors) return {{field.name, 0}};
    return {{std::string(field.name) + "[0]", 0},
            {std::string(field.name) + "[" + std::to_string(field.count - 1) + "]", field.count - 1}};
}

class SettingsTest : public HostTest,
                     public testing::WithParamInterface<const RecordLayout*> {
protected:
    const RecordLayout& Layout() const { return *GetParam(); }
    std::string Plugin() const { return PluginOf(Layout()); }
    fs::path File() const { return work / Layout().settingsFileName; }

    HostResult Settings(const std::vector<std::string>& assignments) {
        std::vector<std::string> arguments = {"settings", Plugin(), "--settings-dir", "./"};
        arguments.insert(arguments.end(), assignments.begin(), assignments.end());
        return Host(arguments);
    }
};

TEST_P(SettingsTest, ListFromNoFileShowsTheDefaultsOfEveryField) {
    const HostResult none = Settings({});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.err, "");
    EXPECT_TRUE(FilesIn(work).empty());
    const std::vector<std::string> lines = Lines(none.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], std::string("from the defaults (no ./") + Layout().settingsFileName + ")");

    // One line per field; each shows its default.
    size_t at = 1;
    for (int32_t f = 0; f < Layout().fieldCount; ++f) {
        const RecordField& field = Layout().fields[f];
        ASSERT_LT(at, lines.size());
        const std::string& line = lines[at++];
        const std::string name = field.name;
        SCOPED_TRACE(line);
        ASSERT_EQ(line.rfind(name + "  ", 0), 0u);
        const size_t value = line.find_first_not_of(' ', name.size());
        if (field.kind == kFieldReserved) {
            EXPECT_EQ(line.substr(value), std::string(size_t(field.bytes) * 2, '0') +
                                              "  reserved, kept as it stands");
            continue;
        }
        const size_t range = line.find("  range ");
        const size_t fallback = line.find("  default ");
        ASSERT_NE(range, std::string::npos);
        ASSERT_NE(fallback, std::string::npos);
        if (field.hasDefault) {
            EXPECT_EQ(line.substr(value, range - value), line.substr(fallback + 10));
        } else {
            EXPECT_EQ(line.substr(fallback + 10), "none");
        }
    }
    EXPECT_EQ(at, lines.size());

    // The same values from a file that holds the defaults.
    WriteFile(File(), Bytes(DefaultRecord(Layout())));
    const HostResult full = Settings({});
    ASSERT_EQ(full.status, 0) << full.err;
    std::vector<std::string> fullLines = Lines(full.out);
    EXPECT_EQ(fullLines[0], std::string("from ./") + Layout().settingsFileName);
    fullLines[0] = lines[0];
    EXPECT_EQ(fullLines, lines);
}

TEST_P(SettingsTest, ShortFileReplacesTheStartOfAZeroRecord) {
    const size_t length = size_t(Layout().size) / 2 + 1;
    std::string bytes;
    for (size_t i = 0; i < length; ++i) bytes += char(0x11 * (i % 7 + 1));
    WriteFile(File(), bytes);
    const HostResult listed = Settings({});
    ASSERT_EQ(listed.status, 0) << listed.err;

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
    for (int32_t f = Layout().fieldCount; f-- > 0 && !changed;)
        if (Layout().fields[f].kind != kFieldReserved) changed = &Layout().fields[f];
    ASSERT_NE(changed, nullptr);
    const std::pair<std::string, int32_t> element = ElementNames(*changed).back();
    const Written value = AcceptedValues(*changed).back();
    const HostResult set = Settings({element.first + "=" + value.text});
    ASSERT_EQ(set.status, 0) << set.err;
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
                fs::remove(File());
                const HostResult set = Settings({assignment});
                ASSERT_EQ(set.status, 0) << set.err;
                EXPECT_EQ(set.out, "");
                EXPECT_EQ(set.err, std::string("settings saved to ./") + Layout().settingsFileName + "\n");
                std::vector<uint8_t> expected = DefaultRecord(Layout());
                SetFieldElement(field, expected.data(), index, value.stored);
                EXPECT_EQ(ReadFile(File()), Bytes(expected));
                EXPECT_EQ(FilesIn(work), std::set<std::string>{Layout().settingsFileName});
            }
        }
    }
}

TEST_P(SettingsTest, RefusedAssignmentsNameTheFieldAndWriteNothing) {
    // A file the plug-in might have saved, with bytes in its reserved fields.
    std::vector<uint8_t> before = DefaultRecord(Layout());
    for (int32_t f = 0; f < Layout().fieldCount; ++f)
        if (Layout().fields[f].kind == kFieldReserved)
            for (int32_t i = 0; i < Layout().fields[f].bytes; ++i)
                before[size_t(Layout().fields[f].offset + i)] = uint8_t(0xA0 + i);
    WriteFile(File(), Bytes(before));

    std::vector<std::pair<std::string, std::string>> refused = {
        {"nosuchfield=1", "no field nosuchfield"},
        {"", "FIELD=VALUE expected"},
    };
    std::string firstAssignable;
    for (int32_t f = 0; f < Layout().fieldCount; ++f) {
        const RecordField& field = Layout().fields[f];
        const std::string name = field.name;
        if (field.kind != kFieldReserved && firstAssignable.empty())
            firstAssignable = ElementNames(field)[0].first + "=" + AcceptedValues(field)[0].text;
        for (const auto& element : ElementNames(field))
            for (const std::string& value : RefusedValues(field))
                refused.push_back({element.first + "=" + value, name + " takes "});
        refused.push_back({name, "FIELD=VALUE expected"});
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
        EXPECT_EQ(set.err.rfind("ormel-host: " + assignment + ": ", 0), 0u) << set.err;
        EXPECT_NE(set.err.find(reason), std::string::npos) << set.err;
        EXPECT_EQ(ReadFile(File()), Bytes(before));
        EXPECT_EQ(FilesIn(work), std::set<std::string>{Layout().settingsFileName});
    }
}

TEST_P(SettingsTest, RunSetIsTheSavedChangeForOneRun) {
    SavePicture(MakePicture(9, 7, 3), work / "in.png");
    for (int32_t f = 0; f < Layout().fieldCount; ++f) {
        const RecordField& field = Layout().fields[f];
        if (field.kind == kFieldReserved) continue;
        const std::string assignment =
            ElementNames(field)[0].first + "=" + AcceptedValues(field).back().text;
        SCOPED_TRACE(assignment);
        fs::remove_all(work / "saved");
        fs::remove_all(work / "kept");
        fs::create_directories(work / "kept");
        const std::string kept = Bytes(DefaultRecord(Layout()));
        WriteFile(work / "kept" / Layout().settingsFileName, kept);

        const HostResult once = Host({"run", Plugin(), "in.png", "once.png", "--settings-dir", "kept",
                                      "--set", assignment});
        ASSERT_EQ(once.status, 0) << once.err;
        EXPECT_EQ(ReadFile(work / "kept" / Layout().settingsFileName), kept);
        ASSERT_EQ(Host({"settings", Plugin(), "--settings-dir", "saved", assignment}).status, 0);
        const HostResult saved = Host({"run", Plugin(), "in.png", "saved.png", "--settings-dir", "saved"});
        ASSERT_EQ(saved.status, 0) << saved.err;
        EXPECT_EQ(ReadFile(work / "once.png"), ReadFile(work / "saved.png"));
    }
    const HostResult refused =
        Host({"run", Plugin(), "in.png", "out.png", "--settings-dir", "kept", "--set", "nosuchfield=1"});
    EXPECT_EQ(refused.status, 2);
    ExpectOneErrorLine(refused.err);
    EXPECT_FALSE(fs::exists(work / "out.png"));
}

// The listing's exact form, as the README shows it.
TEST_F(HostTest, SettingsListingReadsAsTheDialogShowsIt) {
    WriteFile(work / "ormel_07.dat", std::string("\x07\0\0\0\x12\x34\x56\0", 8) + std::string(64, '\0') +
                                         std::string("\1\0\xAB\xCD", 4) + "tail");
    const HostResult hue = Host({"settings", "ORMEL_07", "--settings-dir", "."});
    ASSERT_EQ(hue.status, 0) << hue.err;
    const std::vector<std::string> lines = Lines(hue.out);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "from ./ormel_07.dat (its first 76 of 80 bytes)");
    EXPECT_EQ(lines[1], "level         7  range 0..255  default 255");
    EXPECT_EQ(lines[2], "targetColor   #123456  range any colour #RRGGBB  default #FF8000");
    EXPECT_EQ(lines[3],
              "customColors  all #000000  range 16 colours #RRGGBB, set one at a time as "
              "customColors[0..15]  default all #808080");
    EXPECT_EQ(lines[4], "hueMode       unite  range translate or unite (or 0..1)  default translate");
    EXPECT_EQ(lines[5], "reserved      abcd  reserved, kept as it stands");

    // Custom colours that differ are listed one after the other.
    WriteFile(work / "ormel_07.dat", std::string("\x07\0\0\0\x12\x34\x56\0\x01\x02\x03\0", 12));
    const std::vector<std::string> mixed = Lines(Host({"settings", "ORMEL_07", "--settings-dir", "."}).out);
    ASSERT_EQ(mixed.size(), 6u);
    std::string listed = "customColors  #010203";
    for (int i = 1; i < 16; ++i) listed += " #000000";
    EXPECT_EQ(mixed[3].substr(0, listed.size() + 2), listed + "  ");

    const HostResult posterize = Host({"settings", "ORMEL_04", "--settings-dir", "none"});
    ASSERT_EQ(posterize.status, 0) << posterize.err;
    EXPECT_EQ(posterize.out,
              "from the defaults (no none/ormel_04.dat)\n"
              "levelIndex  2 (shown 4)  range 0..8 (shown 2..10)  default 2 (shown 4)\n"
              "reserved    00000000  reserved, kept as it stands\n");
}

INSTANTIATE_TEST_SUITE_P(KnownLayouts, SettingsTest, testing::ValuesIn(KnownRecordLayouts()),
                         [](const testing::TestParamInfo<const RecordLayout*>& info) {
                             return PluginOf(*info.param);
                         });

}  // namespace
