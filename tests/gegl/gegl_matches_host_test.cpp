// `gegl in.png -o out.png -- ormel:NAME prop=value...` against `ormel-host
// run ORMEL_NN in.png out.png --set field=value...`: the same pixels, for
// settings taken from each plug-in's field table, on the demo's photos and
// on pictures of sizes that no tile divides, with one thread and whole
// tiles, and with several threads and small tiles and chunks.
#include <stb_image.h>

#include <cctype>
#include <optional>
#include <sstream>

#include "host/records/record_layouts.h"
#include "tests/e2e/host_process.h"

namespace {

// One setting as each program spells it.
struct Setting {
    std::string field;     // ormel-host's name: the field's or its shown one
    std::string host;      // its value for --set
    std::string property;  // GEGL's name
    std::string gegl;      // its value
};
using Settings = std::vector<Setting>;

std::string GeglSpelling(const std::string& name) {
    std::string spelled;
    for (char c : name) {
        if (std::isupper(static_cast<unsigned char>(c))) spelled += std::string("-") + char(std::tolower(c));
        else spelled += c;
    }
    return spelled;
}

std::string LowerCase(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

enum Where { kLowest, kMiddle, kHighest };

// The field's setting at the low end, the middle or the high end of its range.
std::optional<Setting> SettingOf(const RecordField& field, Where where) {
    const std::string name = field.shown.name ? field.shown.name : field.name;
    const std::string property = field.shown.name ? field.shown.name : GeglSpelling(field.name);
    switch (field.kind) {
        case kFieldNumber: {
            const int32_t stored = where == kLowest    ? field.minimum
                                   : where == kHighest ? field.maximum
                                                       : (field.minimum + field.maximum) / 2;
            const std::string shown = std::to_string(ReadoutOf(field.shown.form, stored));
            return Setting{name, shown, property, shown};
        }
        case kFieldColor: {
            const char* colours[] = {"#000000", "#3C9A1F", "#FFFFFF"};
            return Setting{name, colours[where], property, colours[where]};
        }
        case kFieldCheck: {
            const bool on = where != kLowest;
            return Setting{name, on ? "on" : "off", property, on ? "true" : "false"};
        }
        case kFieldChoice: {
            const int32_t index = where == kLowest ? 0 : where == kHighest ? field.maximum : field.maximum / 2;
            const std::string label = LowerCase(field.labels[index]);
            return Setting{name, label, property, label};
        }
        case kFieldCustomColors:
        case kFieldReserved: break;
    }
    return std::nullopt;
}

Settings EveryField(const RecordLayout* layout, Where where) {
    Settings settings;
    for (int32_t f = 0; layout && f < layout->fieldCount; ++f)
        if (std::optional<Setting> setting = SettingOf(layout->fields[f], where)) settings.push_back(*setting);
    return settings;
}

// The defaults, then every field at the low end, in the middle and at the
// high end of its range, then each choice's every label on its own.
std::vector<Settings> SettingsCases(const RecordLayout* layout) {
    std::vector<Settings> cases = {{}};
    if (!layout) return cases;
    for (Where where : {kLowest, kMiddle, kHighest}) cases.push_back(EveryField(layout, where));
    for (int32_t f = 0; f < layout->fieldCount; ++f) {
        const RecordField& field = layout->fields[f];
        if (field.kind != kFieldChoice) continue;
        for (int32_t i = 0; i <= field.maximum; ++i) {
            const std::string label = LowerCase(field.labels[i]);
            cases.push_back({{field.name, label, GeglSpelling(field.name), label}});
        }
    }
    return cases;
}

std::string Describe(const Settings& settings) {
    std::string text;
    for (const Setting& setting : settings) text += " " + setting.property + "=" + setting.gegl;
    return text.empty() ? " (defaults)" : text;
}

// A 16-bit PNG as GEGL writes it, back to its 8-bit values (each a multiple
// of 257); RGBA.
struct Pixels {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> bytes;
};

Pixels LoadSixteenBit(const fs::path& path) {
    Pixels pixels;
    stbi_us* data = stbi_load_16(path.c_str(), &pixels.width, &pixels.height, &pixels.channels, 4);
    if (!data) return {};
    const size_t count = size_t(pixels.width) * size_t(pixels.height) * 4;
    pixels.bytes.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (data[i] % 257 != 0) {
            stbi_image_free(data);
            ADD_FAILURE() << path << ": a sample that no 8-bit value gives: " << data[i];
            return {};
        }
        pixels.bytes[i] = uint8_t(data[i] / 257);
    }
    pixels.channels = 4;
    stbi_image_free(data);
    return pixels;
}

// The GEGL environments: one thread and GEGL's own tiles; four threads over
// 32 x 16 tiles in chunks of 500 pixels, so that every region has borders.
const std::vector<std::vector<std::string>> kGeglEnvironments = {
    {"GEGL_THREADS=1"},
    {"GEGL_THREADS=4", "GEGL_TILE_SIZE=32x16", "GEGL_CHUNK_SIZE=500"},
};

struct Operation {
    std::string plugin;
    std::string name;
};

std::vector<Operation> Operations() {
    std::vector<Operation> operations;
    if (std::string(ORMEL_GEGL).empty()) return operations;
    std::istringstream list(ORMEL_GEGL_OPERATIONS);
    for (std::string entry; std::getline(list, entry, ',');) {
        const size_t equals = entry.find('=');
        operations.push_back({entry.substr(0, equals), entry.substr(equals + 1)});
    }
    return operations;
}

class GeglMatchesHost : public HostTest, public testing::WithParamInterface<Operation> {
protected:
    void SetUp() override {
        HostTest::SetUp();
        fs::create_directories(root / "settings");
    }

    // Both programs on `input`: the same red, green and blue, and the
    // input's alpha (255 where it had none) kept by both.
    void ExpectSame(const fs::path& input, const Settings& settings, const std::vector<std::string>& environment) {
        const Operation& operation = GetParam();
        const std::string what = input.filename().string() + Describe(settings);
        std::vector<std::string> host = {"run", operation.plugin, input.string(), (work / "host.png").string(),
                                         "--settings-dir", (root / "settings").string()};
        std::vector<std::string> gegl = {input.string(), "-o", (work / "gegl.png").string(), "--",
                                         operation.name};
        for (const Setting& setting : settings) {
            host.insert(host.end(), {"--set", setting.field + "=" + setting.host});
            gegl.push_back(setting.property + "=" + setting.gegl);
        }
        hostCommand = {ORMEL_HOST};
        const HostResult hostRun = Host(host);
        ASSERT_EQ(hostRun.status, 0) << what << "\n" << hostRun.err;
        std::vector<std::string> geglEnvironment = environment;
        geglEnvironment.push_back("GEGL_PATH=" ORMEL_GEGL_OPERATIONS_PATH ":" ORMEL_GEGL_MODULE_DIR);
        hostCommand = {ORMEL_GEGL};
        const HostResult geglRun = Host(gegl, geglEnvironment);
        ASSERT_EQ(geglRun.status, 0) << what << "\n" << geglRun.err;
        ASSERT_EQ(geglRun.err.find("No such op"), std::string::npos) << geglRun.err;

        const Picture source = LoadPicture(input);
        const Picture expected = LoadPicture(work / "host.png");
        const Pixels got = LoadSixteenBit(work / "gegl.png");
        ASSERT_EQ(got.width, source.width) << what;
        ASSERT_EQ(got.height, source.height) << what;
        ASSERT_EQ(expected.width, source.width) << what;
        int differing = 0, first = -1;
        for (int i = 0; i < source.width * source.height; ++i) {
            const uint8_t* pixel = &got.bytes[size_t(i) * 4];
            const std::array<uint8_t, 3> rgb = RgbOf(expected, i);
            const int alpha = AlphaOf(source, i) < 0 ? 255 : AlphaOf(source, i);
            if (pixel[0] != rgb[0] || pixel[1] != rgb[1] || pixel[2] != rgb[2] || pixel[3] != alpha) {
                if (first < 0) first = i;
                ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << what << " " << environment.back() << ": first at (" << first % source.width
                                << ", " << first / source.width << ")";
    }
};

TEST_P(GeglMatchesHost, OnTheDemoPhotos) {
    const fs::path photos = ORMEL_PHOTOS;
    if (!fs::exists(photos / "coffee.png")) GTEST_SKIP() << "no photos in " << photos << ": scripts/ormel setup";
    const RecordLayout* layout = RecordLayoutFor(LowerCase(GetParam().plugin) + ".dat");
    for (const std::vector<std::string>& environment : kGeglEnvironments) {
        for (const Settings& settings : SettingsCases(layout)) ExpectSame(photos / "coffee.png", settings, environment);
        for (const char* photo : {"chelsea.png", "astronaut.png"})
            ExpectSame(photos / photo, EveryField(layout, kHighest), environment);
    }
}

// Sizes that no tile divides, down to one pixel and one row or column; one
// with an alpha channel of its own.
TEST_P(GeglMatchesHost, OnPicturesOfOddSizes) {
    const RecordLayout* layout = RecordLayoutFor(LowerCase(GetParam().plugin) + ".dat");
    const struct {
        int width, height, channels;
    } sizes[] = {{1, 1, 3}, {1, 45, 3}, {300, 1, 3}, {131, 67, 4}, {257, 5, 3}};
    for (const auto& size : sizes) {
        const fs::path input = root / ("odd_" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".png");
        SavePicture(MakePicture(size.width, size.height, size.channels), input);
        for (const std::vector<std::string>& environment : kGeglEnvironments)
            for (Where where : {kLowest, kHighest}) {
                ExpectSame(input, {}, environment);
                ExpectSame(input, EveryField(layout, where), environment);
            }
    }
}

// GIMP 2.10's batch interface: Script-Fu loads a photo, applies the
// operation through plug-in-ormel-gegl with the module installed in the
// user's GEGL plug-in folder, and saves it; the pixels are ormel-host's.
class GimpBatch : public HostTest {};

TEST_F(GimpBatch, AppliesTheOperationsAsTheHostRunsThePlugIns) {
    if (std::string(ORMEL_GEGL).empty()) GTEST_SKIP() << ORMEL_GEGL_MISSING;
    if (std::string(ORMEL_GIMP).empty() || std::string(ORMEL_GIMP_PLUGIN).empty())
        GTEST_SKIP() << "GIMP or its development files are not installed: scripts/ormel setup installs them";
    const fs::path photo = fs::path(ORMEL_PHOTOS) / "coffee.png";
    if (!fs::exists(photo)) GTEST_SKIP() << "no " << photo << ": scripts/ormel setup";
    const fs::path home = root / "home";
    fs::create_directories(home / ".local/share/gegl-0.4/plug-ins");
    fs::create_directories(home / ".config/GIMP/2.10/plug-ins");
    fs::copy_file(ORMEL_GEGL_MODULE_DIR "/ormel-gegl.so", home / ".local/share/gegl-0.4/plug-ins/ormel-gegl.so");
    fs::copy_file(ORMEL_GIMP_PLUGIN, home / ".config/GIMP/2.10/plug-ins/ormel-gimp-gegl");

    const struct {
        const char* plugin;
        const char* chain;
        std::vector<std::string> settings;
    } cases[] = {
        {"ORMEL_04", "ormel:posterize levels=6", {"levels=6"}},
        {"ORMEL_10", "ormel:line-pattern spacing-a=5 draw150=true method=color paint-color=#2040F0",
         {"spacingA=5", "draw150=on", "method=color", "paintColor=#2040F0"}},
        {"ORMEL_09", "ormel:dim reach=5 effect-green=false", {"reach=5", "effectGreen=off"}},
    };
    std::string script = "(define (apply-one in out chain)"
                         " (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE in in)))"
                         "        (drawable (car (gimp-image-get-active-drawable image))))"
                         "   (plug-in-ormel-gegl RUN-NONINTERACTIVE image drawable chain)"
                         "   (file-png-save-defaults RUN-NONINTERACTIVE image drawable out out)"
                         "   (gimp-image-delete image)))";
    for (const auto& c : cases)
        script += " (apply-one \"" + photo.string() + "\" \"" + (work / (std::string(c.plugin) + "_gimp.png")).string() +
                  "\" \"" + c.chain + "\")";
    script += " (gimp-quit 0)";
    hostCommand = {ORMEL_GIMP};
    const HostResult gimp = Host({"-i", "-d", "-f", "-b", script});
    ASSERT_EQ(gimp.status, 0) << gimp.err;

    hostCommand = {ORMEL_HOST};
    for (const auto& c : cases) {
        std::vector<std::string> words = {"run", c.plugin, photo.string(), (work / "host.png").string(),
                                          "--settings-dir", (root / "settings").string()};
        for (const std::string& setting : c.settings) words.insert(words.end(), {"--set", setting});
        const HostResult host = Host(words);
        ASSERT_EQ(host.status, 0) << host.err;
        const Picture expected = LoadPicture(work / "host.png");
        const Picture got = LoadPicture(work / (std::string(c.plugin) + "_gimp.png"));
        ASSERT_EQ(got.width, expected.width) << c.chain << "\n" << gimp.err;
        ASSERT_EQ(got.height, expected.height) << c.chain;
        int differing = 0;
        for (int i = 0; i < expected.width * expected.height; ++i) differing += RgbOf(got, i) != RgbOf(expected, i);
        EXPECT_EQ(differing, 0) << c.chain;
    }
}

// Where the build found no GEGL, no operation is compared, and this says why.
TEST(GeglModule, Built) {
    if (std::string(ORMEL_GEGL).empty()) GTEST_SKIP() << ORMEL_GEGL_MISSING;
    EXPECT_EQ(Operations().size(), 10u);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GeglMatchesHost);
INSTANTIATE_TEST_SUITE_P(Every, GeglMatchesHost, testing::ValuesIn(Operations()),
                         [](const testing::TestParamInfo<Operation>& info) { return info.param.plugin; });

}  // namespace
