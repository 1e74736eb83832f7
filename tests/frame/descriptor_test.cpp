// Every filter's descriptor against its module: the prepared run and the row
// step that a program linking all ten kernels calls directly give the bytes
// of the module's FilterProc on the same record; and the one line on what
// each filter does is the README's and its demo line's.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "roster/ormel_filters.h"
#include "tests/frame/plugin_fixture.h"
#include "tests/support/recording_host.h"

namespace {

constexpr int32_t kWidth = 37, kHeight = 9;  // a vector form's 32 pixels and a tail

// Every byte differs from its neighbours, greys and saturated pixels among them.
Bytes Picture() {
    Bytes bytes;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint8_t grey = uint8_t(x * 7 + y * 29);
            if (x % 5 == 0) bytes.insert(bytes.end(), {grey, grey, grey});
            else bytes.insert(bytes.end(), {uint8_t(x * 13 + y * 5), uint8_t(255 - x * 3 - y * 17), uint8_t(x * y * 11)});
        }
    return bytes;
}

template <const auto& Filter>
typename DescriptorOf<Filter>::Settings SettingsFrom(const Bytes& record) {
    typename DescriptorOf<Filter>::Settings settings{};
    if constexpr (HasSettings<Filter>) {
        EXPECT_EQ(record.size(), sizeof settings);
        std::memcpy(&settings, record.data(), std::min(record.size(), sizeof settings));
    }
    return settings;
}

// The picture through a RowFilter's run, prepared from the record, row by row.
template <const auto& Filter>
Bytes ThroughRowFilter(const Bytes& record, const Bytes& picture) {
    Bytes pixels = picture;
    const auto run = std::make_unique<typename DescriptorOf<Filter>::Run>();
    Filter.Prepare(*run, SettingsFrom<Filter>(record));
    for (int32_t y = 0; y < kHeight; ++y) Filter.Row(*run, y, kWidth, pixels.data() + y * kWidth * 3);
    return pixels;
}

// The picture through a PaddedFilter: a padded copy of the run's margin, the
// filter's work memory, and every output row in order.
template <const auto& Filter>
Bytes ThroughPaddedFilter(const Bytes& record, const Bytes& pixels) {
    typename DescriptorOf<Filter>::Run run;
    Filter.Prepare(run, SettingsFrom<Filter>(record));
    const int32_t m = Filter.Margin(run);
    const ptrdiff_t stride = (kWidth + 2 * m) * 3;
    Bytes padded(size_t((kHeight + 2 * m + 1) * stride + 100));
    const PaddedImage image = {padded.data() + m * stride + 3 * m, stride, kWidth, kHeight, m};
    for (int32_t y = -m; y < kHeight + m; ++y)
        for (int32_t x = -m; x < kWidth + m; ++x)
            std::memcpy(PaddedPixel(image, x, y),
                        pixels.data() + (std::clamp(y, 0, kHeight - 1) * kWidth + std::clamp(x, 0, kWidth - 1)) * 3, 3);
    Bytes work(size_t(kWidth * Filter.workBytesPerColumn)), output(pixels.size());
    for (int32_t y = 0; y < kHeight; ++y) Filter.Row(run, image, y, output.data() + y * kWidth * 3, work.data());
    return output;
}

// The record the descriptor reads: the layout's defaults with some fields changed.
using Changes = std::vector<std::pair<const char*, uint32_t>>;

Bytes RecordOf(const RecordLayout* layout, const Changes& changes) {
    if (!layout) return {};
    Bytes record(size_t(layout->size), 0);
    ApplyFieldDefaults(*layout, record.data());
    for (const auto& [name, value] : changes) {
        const RecordField* field = nullptr;
        for (int32_t i = 0; i < layout->fieldCount; ++i)
            if (SameName(layout->fields[i].name, name)) field = &layout->fields[i];
        EXPECT_NE(field, nullptr) << name;
        if (field) SetFieldElement(*field, record.data(), 0, value);
    }
    return record;
}

// A record and whether the filter leaves every pixel as it was under it.
struct Variant {
    Changes changes;
    bool unchanged = false;
};

// Settings of the dialog's range that change what the defaults do, and
// some that only a damaged file holds, by the record they change.
const std::map<const RecordLayout*, std::vector<Variant>> kVariants = {
    {&HiLightLayout, {{.changes = {{"redPlus", 5}, {"bluePlus", 3}}}, {.changes = {{"greenPlus", 40}}}}},
    {&BurnLayout, {{.changes = {{"burnLevel", 1}}}, {.changes = {{"burnLevel", 900}}}}},
    {&PosterizeLayout,
     {{.changes = {{"levelIndex", 0}}}, {.changes = {{"levelIndex", 8}}},
      {.changes = {{"levelIndex", uint32_t(-5)}}, .unchanged = true}}},
    {&ValueColorLayout,
     {{.changes = {{"highLevel", 255}, {"lowLevel", 0}, {"highColor", 0x00C0FF}}}, {.changes = {{"lowLevel", 70000}}}}},
    {&SaturationColorLayout,
     {{.changes = {{"highLevel", 0}, {"lowLevel", 255}, {"lowColor", 0x400080}}},
      {.changes = {{"highColor", 0xFF0000FF}}}}},
    {&HueColorLayout,
     {{.changes = {{"hueMode", 1}}}, {.changes = {{"level", 128}, {"targetColor", 0x0080FF}}},
      {.changes = {{"hueMode", 7}}}}},
    {&SoftlyLayout,
     {{.changes = {{"range", 1}}}, {.changes = {{"range", 8}, {"effectGreen", 0}}}, {.changes = {{"range", 0}}}}},
    {&DimLayout, {{.changes = {{"range", 6}}}, {.changes = {{"effectBlue", 0}, {"effectRed", 0}}}}},
    {&LinePatternLayout,
     {{.changes = {{"method", 3}, {"spacingA", 4}, {"spacingB", 12}, {"draw60", 0}}},
      {.changes = {{"method", 2}, {"scale", 2}, {"draw120", 1}}}, {.changes = {{"scale", 0}}, .unchanged = true}}},
};

struct FilterCase {
    const char* path;
    const RecordLayout* layout;
    Bytes (*through)(const Bytes& record, const Bytes& pixels);
};

template <const auto& Filter>
FilterCase CaseOf(const RosterPlugin& plugin) {
    if constexpr (IsPaddedFilter<Filter>) return {plugin.module, Filter.layout, ThroughPaddedFilter<Filter>};
    else return {plugin.module, Filter.layout, ThroughRowFilter<Filter>};
}

#define ORMEL_FILTER_CASE(NAME, INDEX, FILTER) CaseOf<FILTER>(kRoster[INDEX]),
const FilterCase kFilters[] = {ORMEL_FILTERS(ORMEL_FILTER_CASE)};
#undef ORMEL_FILTER_CASE

class Descriptors : public PluginFixture {};

// No settings file means the defaults; then each variant from its file.
TEST_F(Descriptors, GiveTheBytesOfTheModulesFilterProc) {
    const Bytes picture = Picture();
    size_t recordsWithVariants = 0;
    for (const FilterCase& filter : kFilters) {
        const PluginExports plugin = Load(filter.path);
        ASSERT_NE(plugin.proc, nullptr) << filter.path;
        std::vector<Variant> variants = {{}};
        if (const auto own = kVariants.find(filter.layout); own != kVariants.end()) {
            variants.insert(variants.end(), own->second.begin(), own->second.end());
            ++recordsWithVariants;
        }
        for (size_t v = 0; v < variants.size(); ++v) {
            SCOPED_TRACE(testing::Message() << filter.path << " variant " << v);
            const Bytes record = RecordOf(filter.layout, variants[v].changes);
            if (filter.layout) {
                fs::remove(dir / filter.layout->settingsFileName);
                if (v > 0) WriteFile(dir / filter.layout->settingsFileName, record);
            }
            RecordingHost host;
            host.SetImage(kWidth, kHeight, picture);
            ASSERT_EQ(host.Run(plugin.proc, settingsDir.c_str()), 1);
            const Bytes through = filter.through(record, picture);
            EXPECT_EQ(Bytes(host.pixels, host.pixels + picture.size()), through);
            EXPECT_EQ(through == picture, variants[v].unchanged);
        }
    }
    EXPECT_EQ(recordsWithVariants, kVariants.size()) << "variants of a record that no plug-in of the roster reads";
}

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Field `index` of the first line of `text` that starts with `start`, split
// at `separator`, without the spaces around it.
std::string Field(const std::string& text, const std::string& start, char separator, int index) {
    const size_t at = text.rfind(start, 0) == 0 ? 0 : text.find("\n" + start);
    if (at == std::string::npos) return "(no line starts with " + start + ")";
    const size_t begin = at == 0 ? 0 : at + 1;
    std::istringstream line(text.substr(begin, text.find('\n', begin) - begin));
    std::string field;
    for (int i = 0; i <= index; ++i) std::getline(line, field, separator);
    const size_t first = field.find_first_not_of(' '), last = field.find_last_not_of(' ');
    return first == std::string::npos ? "" : field.substr(first, last - first + 1);
}

// The README's third cell of the plug-in's row and the second field of its
// demo line.
void ExpectDescriptionIn(const std::string& readme, const RosterPlugin& entry, const char* description) {
    SCOPED_TRACE(entry.name);
    // "| ORMEL_04 | Posterize | Reduces ... |": the cell after the title.
    EXPECT_EQ(Field(readme, std::string("| ") + entry.name + " |", '|', 3), description);
    // "astronaut|Reduces ...|settings|crop".
    const std::string demo = FileText(std::string(SOURCE_DIR "/filters/") + entry.folder + "/" + entry.name + ".demo");
    EXPECT_EQ(Field(demo, "", '|', 1), description);
}

// Every plug-in of the roster has its descriptor's description there (a
// plug-in whose ormel_add_plugin names no descriptor stops the configure).
TEST(Descriptions, AreTheReadmesAndTheDemoLines) {
    const std::string readme = FileText(SOURCE_DIR "/README.md");
    ASSERT_FALSE(readme.empty());
#define ORMEL_EXPECT_DESCRIPTION(NAME, INDEX, FILTER) ExpectDescriptionIn(readme, kRoster[INDEX], FILTER.description);
    ORMEL_FILTERS(ORMEL_EXPECT_DESCRIPTION)
#undef ORMEL_EXPECT_DESCRIPTION
}

}  // namespace
