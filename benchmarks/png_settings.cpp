// Which deflate settings a PNG output should take: each PNG given is decoded
// and encoded again to memory by libpng under every candidate (row filter,
// deflate strategy and level), then by ormel-host's own writer of the image
// data on one thread and on every core. Prints one table per file: the best
// seconds of a few encodings, the bytes, and both against libpng's standard
// settings (level 6, Z_FILTERED, adaptive filters), which
// --png-compression small keeps.
//   png_settings [--runs N] FILE.png...
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/images/png_deflate.h"

namespace {

// Rows lie top to bottom with no padding, width * channels bytes each, samples in R, G, B and then
// A order; the encoders index straight into bytes on that footing.
struct Pixels {
    png_uint_32 width = 0, height = 0;
    int channels = 3;
    std::vector<uint8_t> bytes;
};

// Uses libpng's simplified reader: the first call parses the header, then the format written into
// image asks for a conversion, so palette, grey or 16-bit files also arrive as 8-bit RGB or RGBA.
bool Decode(const char* path, Pixels& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    // Read before the next line overwrites format, which until then describes the file itself.
    const bool alpha = image.format & PNG_FORMAT_FLAG_ALPHA;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    pixels.width = image.width;
    pixels.height = image.height;
    pixels.channels = alpha ? 4 : 3;
    // PNG_IMAGE_SIZE depends on the format just chosen: 100 x 50 pixels take 15000 bytes as RGB
    // and 20000 as RGBA.
    pixels.bytes.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. No background colour is needed because alpha,
    // where present, is kept.
    return png_image_finish_read(&image, nullptr, pixels.bytes.data(), 0, nullptr);
}

// libpng's own choice of strategy: Z_FILTERED when rows are filtered.
constexpr int kLibpngStrategy = -1;

struct Candidate {
    const char* name;
    int filters;  // libpng's PNG_FILTER_ mask; 0 for its adaptive choice
    int strategy;
    int level;
};

void Append(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but a null in its place would make libpng install its stdio flush,
// which takes the io pointer for a FILE.
void Flush(png_structp) {}

// Gives the size of the whole PNG, signature and chunks included, so that it compares with
// EncodeWithHost's count.
size_t EncodeWithLibpng(const Pixels& pixels, const Candidate& candidate) {
    std::vector<uint8_t> out;
    // Reserves capacity only, to spare most regrowth while the encoding is being timed.
    out.reserve(pixels.bytes.size() / 2);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With null error handlers libpng reports a failure by jumping back here, and the process ends
    // rather than return a size.
    if (setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "png_settings: libpng failed\n");
        std::exit(1);
    }
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, pixels.width, pixels.height, 8,
                 pixels.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // PNG_FILTER_NONE is a nonzero mask bit, so the "none" candidates do make this call; only 0
    // leaves libpng's own choice.
    if (candidate.filters) png_set_filter(png, PNG_FILTER_TYPE_BASE, candidate.filters);
    if (candidate.strategy != kLibpngStrategy) png_set_compression_strategy(png, candidate.strategy);
    png_set_compression_level(png, candidate.level);
    // The filter, strategy and level must be set by now, before any row is compressed.
    png_write_info(png, info);
    const size_t stride = size_t(pixels.width) * pixels.channels;
    for (png_uint_32 y = 0; y < pixels.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&pixels.bytes[y * stride]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out.size();
}

// Blue first, as ormel-host holds pixels, with alpha aside.
struct HostPixels {
    std::vector<uint8_t> bgr, alpha;
};

// Swaps the first and third samples. For RGBA, pixel 2 is read from bytes 8 to 11, its colours go
// to bgr 6 to 8 and its alpha to alpha[2]. Without alpha that vector stays empty, which
// EncodeWithHost passes on as a null pointer.
HostPixels ToHost(const Pixels& pixels) {
    HostPixels host;
    const size_t count = size_t(pixels.width) * pixels.height;
    host.bgr.resize(count * 3);
    if (pixels.channels == 4) host.alpha.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* from = &pixels.bytes[i * pixels.channels];
        host.bgr[3 * i] = from[2];
        host.bgr[3 * i + 1] = from[1];
        host.bgr[3 * i + 2] = from[0];
        if (pixels.channels == 4) host.alpha[i] = from[3];
    }
    return host;
}

// Adds up lengths instead of keeping the data; pixels supplies only the dimensions.
size_t EncodeWithHost(const Pixels& pixels, const HostPixels& host, unsigned threads) {
    const PngRows rows{host.bgr.data(), host.alpha.empty() ? nullptr : host.alpha.data(), pixels.width,
                       pixels.height};
    // The file's bytes: the signature, IHDR and IEND (45 bytes), and each
    // stretch in an IDAT chunk of its own (12 bytes about its data).
    size_t bytes = 45;
    // Of the 45 bytes, 8 are the signature, 25 IHDR and 12 IEND. A stretch of 1000 bytes adds
    // 1012, for its length, type and checksum fields.
    DeflatePngRows(rows, threads, [&](const uint8_t*, size_t length) { bytes += 12 + length; }, [](int64_t) {});
    return bytes;
}

struct Measured {
    double seconds;
    size_t bytes;
};

// Keeps the shortest time, since other load on the machine can only lengthen a run. The 1e30 gives
// way to the first real time, so runs must be at least 1, as main ensures; bytes is the last run's
// size.
Measured Measure(int runs, const std::function<size_t()>& encode) {
    Measured best{1e30, 0};
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        best.bytes = encode();
        best.seconds = std::min(best.seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The first entry must stay the baseline: main takes the figures that every other row is divided
// by from it.
const Candidate kCandidates[] = {
    {"level 6 filtered, adaptive (small)", 0, kLibpngStrategy, 6},
    {"level 3, adaptive", 0, Z_DEFAULT_STRATEGY, 3},
    {"level 1, adaptive", 0, Z_DEFAULT_STRATEGY, 1},
    {"level 3, none", PNG_FILTER_NONE, Z_DEFAULT_STRATEGY, 3},
    {"level 3, sub", PNG_FILTER_SUB, Z_DEFAULT_STRATEGY, 3},
    {"level 3, up", PNG_FILTER_UP, Z_DEFAULT_STRATEGY, 3},
    {"level 3, paeth", PNG_FILTER_PAETH, Z_DEFAULT_STRATEGY, 3},
    {"level 2, sub", PNG_FILTER_SUB, Z_DEFAULT_STRATEGY, 2},
    {"level 2, up", PNG_FILTER_UP, Z_DEFAULT_STRATEGY, 2},
    {"level 2, paeth", PNG_FILTER_PAETH, Z_DEFAULT_STRATEGY, 2},
    {"level 1, none", PNG_FILTER_NONE, Z_DEFAULT_STRATEGY, 1},
    {"level 1, sub", PNG_FILTER_SUB, Z_DEFAULT_STRATEGY, 1},
    {"level 1, up", PNG_FILTER_UP, Z_DEFAULT_STRATEGY, 1},
    {"level 1, avg", PNG_FILTER_AVG, Z_DEFAULT_STRATEGY, 1},
    {"level 1, paeth", PNG_FILTER_PAETH, Z_DEFAULT_STRATEGY, 1},
    {"filtered 4, paeth", PNG_FILTER_PAETH, Z_FILTERED, 4},
    {"rle, adaptive", 0, Z_RLE, 1},
    {"rle, none", PNG_FILTER_NONE, Z_RLE, 1},
    {"rle, sub", PNG_FILTER_SUB, Z_RLE, 1},
    {"rle, up", PNG_FILTER_UP, Z_RLE, 1},
    {"rle, avg", PNG_FILTER_AVG, Z_RLE, 1},
    {"rle, paeth", PNG_FILTER_PAETH, Z_RLE, 1},
    {"huffman, sub", PNG_FILTER_SUB, Z_HUFFMAN_ONLY, 1},
    {"huffman, paeth", PNG_FILTER_PAETH, Z_HUFFMAN_ONLY, 1},
};

// Ratios below 1 mean smaller or faster than the baseline. Against 2.0 s and 1000000 bytes, 0.5 s
// and 1200000 bytes print 1.200 and 0.250.
void Row(const char* name, const Measured& measured, const Measured& today) {
    std::printf("%-44s %9.3f %12zu %8.3f %8.3f\n", name, measured.seconds, measured.bytes,
                double(measured.bytes) / double(today.bytes), measured.seconds / today.seconds);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3, first = 1;
    // Recognised only as the first argument. A count that is zero, negative or not a number
    // becomes 1, and "--runs 5" without a file leaves first equal to argc, which ends in the usage
    // message.
    if (argc > 2 && std::strcmp(argv[1], "--runs") == 0) {
        runs = std::max(1, std::atoi(argv[2]));
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: png_settings [--runs N] FILE.png...\n");
        return 2;
    }
    // hardware_concurrency may return 0 when the count is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (int i = first; i < argc; ++i) {
        Pixels pixels;
        // The first unreadable file ends the program; tables already printed for earlier files
        // stand.
        if (!Decode(argv[i], pixels)) {
            std::fprintf(stderr, "png_settings: %s: cannot read\n", argv[i]);
            return 2;
        }
        std::printf("\n%s: %u x %u, %d channels, %zu bytes of pixels\n", argv[i], pixels.width, pixels.height,
                    pixels.channels, pixels.bytes.size());
        std::printf("%-44s %9s %12s %8s %8s\n", "settings", "seconds", "bytes", "/ size", "/ time");
        Measured today{};
        for (const Candidate& candidate : kCandidates) {
            const Measured measured = Measure(runs, [&] { return EncodeWithLibpng(pixels, candidate); });
            // Set before the row is printed, so the baseline's own row shows 1.000 twice.
            if (&candidate == &kCandidates[0]) today = measured;
            Row(candidate.name, measured, today);
        }
        // Converted once, outside the timing, so the host rows measure encoding alone.
        const HostPixels host = ToHost(pixels);
        Row("ormel-host fast, 1 thread", Measure(runs, [&] { return EncodeWithHost(pixels, host, 1); }), today);
        const std::string every = "ormel-host fast, " + std::to_string(cores) + " threads";
        Row(every.c_str(), Measure(runs, [&] { return EncodeWithHost(pixels, host, cores); }), today);
    }
    return 0;
}
