// Speed over a whole 6000 x 4000 picture in memory, each result with its
// ratio to a bare in-place 256-entry table pass over the same picture
// measured in the same run (counter x_table: above 1 is faster than the
// table pass). The floor is the row copies alone that every FilterProc
// makes through the host's callbacks; RowStep is a plug-in's row step in
// place over every row; FilterProc is the real module, loaded as the host
// loads it, run on its defaults with callbacks that copy rows as the host's do.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "filters/color_target/hue_color/hue_color.h"
#include "filters/color_target/hue_color/hue_color_settings.h"
#include "filters/color_target/two_color/two_color.h"
#include "filters/color_target/two_color/two_color_settings.h"
#include "filters/line_pattern/line_pattern.h"
#include "filters/line_pattern/line_pattern_settings.h"
#include "filters/neighbourhood/star_settings.h"
#include "filters/tone/burn/burn.h"
#include "filters/tone/burn/burn_settings.h"
#include "filters/tone/color_characterize/characterize.h"
#include "filters/tone/hi_light/hi_light.h"
#include "filters/tone/hi_light/hi_light_settings.h"
#include "filters/tone/posterize/posterize.h"
#include "filters/tone/posterize/posterize_settings.h"
#include "frame/host_contract.h"
#include "frame/processor.h"
#include "platform/standin/standin.h"

namespace {

constexpr int32_t kWidth = 6000, kHeight = 4000;
constexpr size_t kStride = size_t(kWidth) * 3, kBytes = kStride * kHeight;

// Colour gradients with a little noise over seven eighths of the rows, a
// grey ramp below: smooth areas as in a photograph, and every low bit varied.
std::vector<uint8_t> MakePicture() {
    std::vector<uint8_t> pixels(kBytes);
    uint32_t noise = 12345;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* pixel = pixels.data() + size_t(y) * kStride + size_t(x) * 3;
            noise = noise * 1103515245u + 12345u;
            const int32_t n = int32_t(noise >> 28) - 8;
            const int32_t channels[3] = {x * 255 / (kWidth - 1), y * 255 / (kHeight - 1),
                                         (x + 2 * y) * 255 / (kWidth + 2 * kHeight - 3)};
            for (int32_t c = 0; c < 3; ++c) {
                const int32_t v = y >= kHeight * 7 / 8 ? channels[0] : channels[c] + n;
                pixel[c] = uint8_t(std::clamp(v, 0, 255));
            }
        }
    return pixels;
}

struct Picture {
    std::vector<uint8_t> original = MakePicture();
    std::vector<uint8_t> pixels = original;
};

Picture& ThePicture() {
    static Picture picture;
    return picture;
}

using Clock = std::chrono::steady_clock;

double SecondsOf(void (*pass)(uint8_t*)) {
    Picture& picture = ThePicture();
    std::memcpy(picture.pixels.data(), picture.original.data(), kBytes);
    const Clock::time_point start = Clock::now();
    pass(picture.pixels.data());
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The table pass over the picture in place.
uint8_t Table[256];

void TablePassOver(uint8_t* pixels) {
    for (size_t i = 0; i < kBytes; ++i) pixels[i] = Table[pixels[i]];
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times `pass` over the original picture, restored before every pass. A
// table pass is timed just before each pass, so that the ratio holds while
// the machine's load changes during the run.
void MeasurePasses(benchmark::State& state, void (*pass)(uint8_t*)) {
    std::vector<double> own, reference;
    for (auto _ : state) {
        reference.push_back(SecondsOf(TablePassOver));
        own.push_back(SecondsOf(pass));
        state.SetIterationTime(own.back());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
    state.counters["x_table"] = Median(reference) / Median(own);
}

void TablePass(benchmark::State& state) { MeasurePasses(state, TablePassOver); }

// The host's side of a run: the rows it hands out and takes back.
uint8_t* HostPixels;

int32_t ORMEL_CDECL GetRow(int32_t row, int32_t first, int32_t last, void* buffer, int32_t) {
    std::memcpy(static_cast<uint8_t*>(buffer) + size_t(first) * 3,
                HostPixels + size_t(row) * kStride + size_t(first) * 3, size_t(last - first + 1) * 3);
    return 1;
}

int32_t ORMEL_CDECL PutRow(int32_t row, int32_t first, int32_t last, void* buffer, int32_t) {
    std::memcpy(HostPixels + size_t(row) * kStride + size_t(first) * 3,
                static_cast<const uint8_t*>(buffer) + size_t(first) * 3, size_t(last - first + 1) * 3);
    return 1;
}

RowProc GetRowVariable = GetRow, PutRowVariable = PutRow;

void FloorOver(uint8_t* pixels) {
    HostPixels = pixels;
    std::vector<uint8_t> buffer(kStride + 100);
    for (int32_t row = 0; row < kHeight; ++row) {
        (*GetRowVariable)(row, 0, kWidth - 1, buffer.data(), -1);
        benchmark::DoNotOptimize(buffer.data());
        (*PutRowVariable)(row, 0, kWidth - 1, buffer.data(), -1);
    }
}

void Floor(benchmark::State& state) { MeasurePasses(state, FloorOver); }

// Row steps, each over every row in place, on the plug-in's defaults.
template <typename Settings>
Settings Defaults(const RecordLayout& layout) {
    Settings settings{};
    ApplyFieldDefaults(layout, &settings);
    return settings;
}

void (*RowStepOfRun)(int32_t row, uint8_t* pixels);

void StepRowsOver(uint8_t* pixels) {
    for (int32_t row = 0; row < kHeight; ++row) RowStepOfRun(row, pixels + size_t(row) * kStride);
}

CharacterizeRun TheCharacterizeRun;
void PrepareCharacterize() { PrepareCharacterizeRun(TheCharacterizeRun); }
void CharacterizeStep(int32_t, uint8_t* pixels) { CharacterizeRow(TheCharacterizeRun, kWidth, pixels); }

PosterizeRun ThePosterizeRun;
void PreparePosterize() {
    PreparePosterizeRun(ThePosterizeRun, Defaults<PosterizeSettings>(PosterizeLayout).levelIndex);
}
void PosterizeStep(int32_t, uint8_t* pixels) { PosterizeRow(ThePosterizeRun, kWidth, pixels); }

BurnRun TheBurnRun;
void PrepareBurn() { PrepareBurnRun(TheBurnRun, Defaults<BurnSettings>(BurnLayout).burnLevel); }
void BurnStep(int32_t, uint8_t* pixels) { BurnRow(TheBurnRun, kWidth, pixels); }

HiLightRun TheHiLightRun;
void PrepareHiLight() {
    const HiLightSettings s = Defaults<HiLightSettings>(HiLightLayout);
    PrepareHiLightRun(TheHiLightRun, s.redPlus, s.greenPlus, s.bluePlus);
}
void HiLightStep(int32_t, uint8_t* pixels) { HiLightRow(TheHiLightRun, kWidth, pixels); }

HueColorRun TheHueColorRun;
template <int32_t Mode>
HueColorSettings HueColorSettingsOf() {
    HueColorSettings s = Defaults<HueColorSettings>(HueColorLayout);
    s.hueMode = uint16_t(Mode);
    return s;
}
template <int32_t Mode>
void PrepareHueColor() {
    const HueColorSettings s = HueColorSettingsOf<Mode>();
    PrepareHueColorRun(TheHueColorRun, ProcessorFeaturesNow().avx2, s.targetColor, s.hueMode, s.level);
}
void HueColorStep(int32_t, uint8_t* pixels) { HueColorRow(TheHueColorRun, kWidth, pixels); }
template <typename Settings>
void WriteRecord(const std::filesystem::path& file, const Settings& settings) {
    std::ofstream out(file, std::ios::binary);
    if (!out.write(reinterpret_cast<const char*>(&settings), sizeof settings)) std::abort();
}

// The defaults but unite, in the settings file FilterProc reads.
void WriteHueColorUnite(const std::filesystem::path& folder) {
    WriteRecord(folder / HueColorLayout.settingsFileName, HueColorSettingsOf<kHueUnite>());
}

TwoColorRun TheTwoColorRun;
template <TwoColorMeasure Measure, const RecordLayout& Layout>
void PrepareTwoColor() {
    const TwoColorSettings s = Defaults<TwoColorSettings>(Layout);
    PrepareTwoColorRun(TheTwoColorRun, Measure, {s.highLevel, s.lowLevel, s.highColor, s.lowColor});
}
void TwoColorStep(int32_t, uint8_t* pixels) { TwoColorRow(TheTwoColorRun, kWidth, pixels); }

LinePatternRun TheLinePatternRun;
void PrepareLinePattern() {
    const LinePatternSettings s = Defaults<LinePatternSettings>(LinePatternLayout);
    PrepareLinePatternRun(TheLinePatternRun, {s.spacingA, s.spacingB, s.scale,
                                              {s.draw30, s.draw60, s.draw120, s.draw150},
                                              s.method, s.paintColor});
}
void LinePatternStep(int32_t row, uint8_t* pixels) { LinePatternRow(TheLinePatternRun, row, kWidth, pixels); }

// FilterProc of the module at `path`, on its defaults (the settings folder
// holds no settings file) or on the record `writeSettings` puts there.
struct LoadedFilter {
    HMODULE module = nullptr;
    decltype(&FilterProc) proc = nullptr;
    HWND window = nullptr;
    std::string settingsDir;
};
LoadedFilter Current;

void FilterProcOver(uint8_t* pixels) {
    HostPixels = pixels;
    const ImageExtent extent{kWidth, kHeight};
    if (Current.proc(Current.window, &extent, &PutRowVariable, &GetRowVariable, Current.settingsDir.c_str()) != 1)
        std::abort();
}

// Writes a settings record into the folder a run reads, or nothing.
using SettingsWriter = std::function<void(const std::filesystem::path& folder)>;

void FilterProcOf(benchmark::State& state, const char* path, const SettingsWriter& writeSettings) {
    Current.module = LoadLibraryA(path);
    if (!Current.module) {
        state.SkipWithError("the module does not load");
        return;
    }
    Current.proc = reinterpret_cast<decltype(&FilterProc)>(GetProcAddress(Current.module, "FilterProc"));
    // The host's progress window, which only takes the reports.
    Current.window = standin::RegisterWindow([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ormel-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    if (writeSettings) writeSettings(folder);
    Current.settingsDir = folder.string() + "/";
    MeasurePasses(state, FilterProcOver);
    standin::UnregisterWindow(Current.window);
    FreeLibrary(Current.module);
    std::filesystem::remove_all(folder);
}

struct PictureBenchmark {
    std::string name;
    void (*prepare)();
    void (*step)(int32_t, uint8_t*);  // null: FilterProc alone
    const char* path;
    void (*writeSettings)(const std::filesystem::path&) = nullptr;  // null: the defaults
};

const PictureBenchmark kFilters[] = {
    {"ORMEL_01 Color Characterize", PrepareCharacterize, CharacterizeStep, ORMEL_01_PATH},
    {"ORMEL_02 Hi-Light", PrepareHiLight, HiLightStep, ORMEL_02_PATH},
    {"ORMEL_03 Burn", PrepareBurn, BurnStep, ORMEL_03_PATH},
    {"ORMEL_04 Posterize", PreparePosterize, PosterizeStep, ORMEL_04_PATH},
    {"ORMEL_05 Value->Color", PrepareTwoColor<kMeasureValue, ValueColorLayout>, TwoColorStep, ORMEL_05_PATH},
    {"ORMEL_06 Saturation->Color", PrepareTwoColor<kMeasureSpread, SaturationColorLayout>, TwoColorStep,
     ORMEL_06_PATH},
    {"ORMEL_07 Hue->Color", PrepareHueColor<kHueTranslate>, HueColorStep, ORMEL_07_PATH},
    {"ORMEL_07 Hue->Color unite", PrepareHueColor<kHueUnite>, HueColorStep, ORMEL_07_PATH, WriteHueColorUnite},
    {"ORMEL_08 Softly", nullptr, nullptr, ORMEL_08_PATH},
    {"ORMEL_09 Dim", nullptr, nullptr, ORMEL_09_PATH},
    {"ORMEL_10 Line Pattern", PrepareLinePattern, LinePatternStep, ORMEL_10_PATH},
};

benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* benchmark) {
    return benchmark->UseManualTime()->Unit(benchmark::kMillisecond);
}

const bool Registered = [] {
    PosterizeTable(PosterizeLevelsFor(2), Table);
    Timed(benchmark::RegisterBenchmark("TablePass", TablePass));
    Timed(benchmark::RegisterBenchmark("Floor", Floor));
    for (const PictureBenchmark& filter : kFilters) {
        if (filter.step)
            Timed(benchmark::RegisterBenchmark(("RowStep/" + filter.name).c_str(), [&filter](benchmark::State& state) {
                filter.prepare();
                RowStepOfRun = filter.step;
                MeasurePasses(state, StepRowsOver);
            }));
        Timed(benchmark::RegisterBenchmark(("FilterProc/" + filter.name).c_str(), FilterProcOf, filter.path,
                                           SettingsWriter(filter.writeSettings)));
    }
    // The star filters at every range of their dialogs: the cost should not
    // grow with it.
    for (const auto& [name, path, fileName, largest] :
         {std::tuple{"ORMEL_08 Softly", ORMEL_08_PATH, "ormel_08.dat", 8},
          std::tuple{"ORMEL_09 Dim", ORMEL_09_PATH, "ormel_09.dat", 6}})
        for (int32_t range = 1; range <= largest; ++range) {
            const SettingsWriter writeSettings = [fileName = fileName, range](const std::filesystem::path& folder) {
                WriteRecord(folder / fileName, StarSettings{range, 1, 1, 1});
            };
            Timed(benchmark::RegisterBenchmark(
                ("FilterProc/" + std::string(name) + "/range:" + std::to_string(range)).c_str(),
                [path = path, writeSettings](benchmark::State& state) { FilterProcOf(state, path, writeSettings); }));
        }
    return true;
}();

}  // namespace
