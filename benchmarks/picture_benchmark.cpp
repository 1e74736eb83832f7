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
#include <type_traits>
#include <vector>

#include "frame/host_contract.h"
#include "roster/ormel_filters.h"
#include "tests/support/recording_host.h"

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

// The host's side of a run: the rows it hands out and takes back, unlogged.
RecordingHost& TheHost() {
    static RecordingHost host;
    host.logging = false;
    return host;
}

void FloorOver(uint8_t* pixels) {
    RecordingHost& host = TheHost();
    host.UsePixels(pixels, kWidth, kHeight);
    std::vector<uint8_t> buffer(kStride + 100);
    for (int32_t row = 0; row < kHeight; ++row) {
        (*host.getRow)(row, 0, kWidth - 1, buffer.data(), -1);
        benchmark::DoNotOptimize(buffer.data());
        (*host.putRow)(row, 0, kWidth - 1, buffer.data(), -1);
    }
}

void Floor(benchmark::State& state) { MeasurePasses(state, FloorOver); }

// Row steps, each over every row in place, from a record: the filter's
// defaults or a variant of them.
template <const auto& Filter>
typename DescriptorOf<Filter>::Settings Defaults() {
    typename DescriptorOf<Filter>::Settings settings{};
    if constexpr (HasSettings<Filter>) ApplyFieldDefaults(*Filter.layout, &settings);
    return settings;
}

template <const auto& Filter>
struct RowSteps {
    static inline typename DescriptorOf<Filter>::Run Run;

    template <typename DescriptorOf<Filter>::Settings (*Record)() = Defaults<Filter>>
    static void Prepare() {
        DescriptorOf<Filter>::Prepare(Run, Record());
    }
    static void Over(uint8_t* pixels) {
        for (int32_t row = 0; row < kHeight; ++row)
            DescriptorOf<Filter>::Row(Run, row, kWidth, pixels + size_t(row) * kStride);
    }
};

HueColorSettings HueColorUnite() {
    HueColorSettings settings = Defaults<HueColorFilter>();
    settings.hueMode = uint16_t(kHueUnite);
    return settings;
}

template <typename Settings>
void WriteRecord(const std::filesystem::path& file, const Settings& settings) {
    std::ofstream out(file, std::ios::binary);
    if (!out.write(reinterpret_cast<const char*>(&settings), sizeof settings)) std::abort();
}

// The defaults but unite, in the settings file FilterProc reads.
void WriteHueColorUnite(const std::filesystem::path& folder) {
    WriteRecord(folder / HueColorFilter.layout->settingsFileName, HueColorUnite());
}

// FilterProc of the module at `path`, on its defaults (the settings folder
// holds no settings file) or on the record `writeSettings` puts there.
struct LoadedFilter {
    HMODULE module = nullptr;
    decltype(&FilterProc) proc = nullptr;
    std::string settingsDir;
};
LoadedFilter Current;

void FilterProcOver(uint8_t* pixels) {
    RecordingHost& host = TheHost();
    host.UsePixels(pixels, kWidth, kHeight);
    if (host.Run(Current.proc, Current.settingsDir.c_str()) != 1) std::abort();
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
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ormel-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    if (writeSettings) writeSettings(folder);
    Current.settingsDir = folder.string() + "/";
    MeasurePasses(state, FilterProcOver);
    FreeLibrary(Current.module);
    std::filesystem::remove_all(folder);
}

struct PictureBenchmark {
    std::string name;
    void (*prepare)();
    void (*pass)(uint8_t*);  // the row step over every row; null: FilterProc alone
    const char* path;
    void (*writeSettings)(const std::filesystem::path&) = nullptr;  // null: the defaults
};

benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* benchmark) {
    return benchmark->UseManualTime()->Unit(benchmark::kMillisecond);
}

void Register(const PictureBenchmark& filter) {
    if (filter.pass)
        Timed(benchmark::RegisterBenchmark(("RowStep/" + filter.name).c_str(), [filter](benchmark::State& state) {
            filter.prepare();
            MeasurePasses(state, filter.pass);
        }));
    Timed(benchmark::RegisterBenchmark(("FilterProc/" + filter.name).c_str(), FilterProcOf, filter.path,
                                       SettingsWriter(filter.writeSettings)));
}

// A plug-in's results are named by its name and English title ("ORMEL_04
// Posterize"); Hi-Light Velto's have always gone by Hi-Light alone.
std::string BenchmarkName(const RosterPlugin& plugin) {
    const std::string title = plugin.englishTitle;
    return std::string(plugin.name) + " " + (title == "Hi-Light Velto" ? "Hi-Light" : title);
}

// A padded filter has no row step in place: FilterProc alone.
template <const auto& Filter>
void RegisterFilter(const RosterPlugin& plugin) {
    const std::string name = BenchmarkName(plugin);
    if constexpr (IsPaddedFilter<Filter>) {
        Register({name, nullptr, nullptr, plugin.module});
    } else {
        Register({name, RowSteps<Filter>::Prepare, RowSteps<Filter>::Over, plugin.module});
        // Hue->Color's other mode besides its defaults.
        if constexpr (std::is_same_v<DescriptorOf<Filter>, DescriptorOf<HueColorFilter>>)
            Register({name + " unite", RowSteps<Filter>::template Prepare<HueColorUnite>, RowSteps<Filter>::Over,
                      plugin.module, WriteHueColorUnite});
    }
}

// The largest range that a star filter's dialog sets.
int32_t LargestRange(const RecordLayout& layout) {
    for (int32_t i = 0; i < layout.fieldCount; ++i)
        if (SameName(layout.fields[i].name, "range")) return layout.fields[i].maximum;
    std::abort();
}

// The star filters at every range of their dialogs: the cost should not
// grow with it.
template <const auto& Filter>
void RegisterRanges(const RosterPlugin& plugin) {
    if constexpr (IsPaddedFilter<Filter>) {
        const RecordLayout* layout = Filter.layout;
        for (int32_t range = 1; range <= LargestRange(*layout); ++range) {
            const SettingsWriter writeSettings = [layout, range](const std::filesystem::path& folder) {
                WriteRecord(folder / layout->settingsFileName, typename DescriptorOf<Filter>::Settings{range, 1, 1, 1});
            };
            Timed(benchmark::RegisterBenchmark(
                ("FilterProc/" + BenchmarkName(plugin) + "/range:" + std::to_string(range)).c_str(),
                [path = plugin.module, writeSettings](benchmark::State& state) {
                    FilterProcOf(state, path, writeSettings);
                }));
        }
    }
}

const bool Registered = [] {
    PosterizeTable(PosterizeLevelsFor(2), Table);
    Timed(benchmark::RegisterBenchmark("TablePass", TablePass));
    Timed(benchmark::RegisterBenchmark("Floor", Floor));
#define ORMEL_REGISTER_FILTER(NAME, INDEX, FILTER) RegisterFilter<FILTER>(kRoster[INDEX]);
    ORMEL_FILTERS(ORMEL_REGISTER_FILTER)
#undef ORMEL_REGISTER_FILTER
#define ORMEL_REGISTER_RANGES(NAME, INDEX, FILTER) RegisterRanges<FILTER>(kRoster[INDEX]);
    ORMEL_FILTERS(ORMEL_REGISTER_RANGES)
#undef ORMEL_REGISTER_RANGES
    return true;
}();

}  // namespace
