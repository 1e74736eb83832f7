// Binary PPM (P6), read and written by hand: the pixels go straight into the
// host's rows and back, red and blue swapped a block of rows at a time.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/images/image_codecs.h"

namespace {

// About a megabyte of the file at a time: big reads, still in cache for the
// channel swap. A smaller image is one block of its own rows, so that its
// buffers stay the size of its pixels.
constexpr size_t kBlockBytes = 1 << 20;

int64_t RowsPerBlock(const Image& image) {
    return std::clamp<int64_t>(int64_t(kBlockBytes) / (int64_t(image.width) * 3), 1, image.height);
}

// One header number after white space and comments; -1 when there is none.
int64_t HeaderNumber(std::FILE* file) {
    int c = std::fgetc(file);
    while (c == '#' || std::isspace(c)) {
        if (c == '#')
            while (c != '\n' && c != '\r' && c != EOF) c = std::fgetc(file);
        c = std::fgetc(file);
    }
    if (!std::isdigit(c)) return -1;
    int64_t value = 0;
    for (; std::isdigit(c); c = std::fgetc(file))
        value = std::min<int64_t>(value * 10 + (c - '0'), INT64_C(1) << 40);
    // The single white-space byte after the last number belongs to the header.
    if (c != EOF && !std::isspace(c)) return -1;
    return value;
}

// Pixels with red and blue swapped, from `in` to `out` (which may be the
// same): four pixels at a time through a local copy, which compilers keep in
// registers; about twice as fast as a byte swap per pixel.
void SwapRedAndBlue(const uint8_t* in, uint8_t* out, size_t count) {
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        uint8_t group[12];
        std::memcpy(group, in + 3 * i, 12);
        const uint8_t swapped[12] = {group[2], group[1], group[0], group[5], group[4],  group[3],
                                     group[8], group[7], group[6], group[11], group[10], group[9]};
        std::memcpy(out + 3 * i, swapped, 12);
    }
    for (; i < count; ++i) {
        const uint8_t red = in[3 * i];
        out[3 * i + 1] = in[3 * i + 1];
        out[3 * i] = in[3 * i + 2];
        out[3 * i + 2] = red;
    }
}

}  // namespace

Image ReadPpm(const ImageSource& source) {
    if (std::fgetc(source.file) != 'P' || std::fgetc(source.file) != '6')
        ImageFail(source.name, "not a binary PPM image");
    const int64_t width = HeaderNumber(source.file);
    const int64_t height = width < 0 ? -1 : HeaderNumber(source.file);
    const int64_t maxval = height < 0 ? -1 : HeaderNumber(source.file);
    if (maxval < 0) ImageFail(source.name, "a damaged PPM header");
    if (maxval < 1 || maxval > 65535)
        ImageFail(source.name, "a PPM maximum value of " + std::to_string(maxval) + " (1 to 65535 are valid)");
    Image image;
    AllocateImage(image, width, height, false, source);
    if (maxval > 255) ImageNotice(source.name, kReducedSamples);

    // Samples below the maximum scaled to 0..255, rounded; a sample above
    // it is refused.
    std::vector<uint8_t> scale;
    if (maxval != 255) {
        scale.resize(size_t(maxval) + 1);
        for (int64_t v = 0; v <= maxval; ++v) scale[size_t(v)] = uint8_t((v * 255 + maxval / 2) / maxval);
    }
    const size_t sampleBytes = maxval > 255 ? 2 : 1;
    const size_t rowSamples = size_t(image.width) * 3;
    const int64_t block = RowsPerBlock(image);
    std::vector<uint8_t> wide(maxval > 255 ? size_t(block) * rowSamples * 2 : 0);
    for (int64_t row = 0; row < image.height; row += block) {
        const int64_t rows = std::min<int64_t>(block, image.height - row);
        uint8_t* out = image.pixels.data() + size_t(row) * rowSamples;
        const size_t samples = size_t(rows) * rowSamples;
        uint8_t* in = sampleBytes == 2 ? wide.data() : out;
        if (std::fread(in, sampleBytes, samples, source.file) != samples)
            ImageFail(source.name, "the file ends before its last pixel row");
        if (!scale.empty()) {
            for (size_t i = 0; i < samples; ++i) {
                const size_t v = sampleBytes == 2 ? size_t(in[2 * i]) << 8 | in[2 * i + 1] : in[i];
                if (v > size_t(maxval))
                    ImageFail(source.name, "a sample above the maximum value " + std::to_string(maxval));
                out[i] = scale[v];
            }
        }
        SwapRedAndBlue(out, out, samples / 3);
        ReportRows(source.options.progress, row + rows, image.height);
    }
    return image;
}

void WritePpm(std::FILE* file, const Image& image, const ImageProgress& progress) {
    std::fprintf(file, "P6\n%d %d\n255\n", int(image.width), int(image.height));
    const size_t rowBytes = size_t(image.width) * 3;
    const int64_t block = RowsPerBlock(image);
    std::vector<uint8_t> buffer(size_t(block) * rowBytes);
    for (int64_t row = 0; row < image.height; row += block) {
        const int64_t rows = std::min<int64_t>(block, image.height - row);
        const size_t bytes = size_t(rows) * rowBytes;
        SwapRedAndBlue(image.pixels.data() + size_t(row) * rowBytes, buffer.data(), bytes / 3);
        if (std::fwrite(buffer.data(), 1, bytes, file) != bytes) return;
        ReportRows(progress, row + rows, image.height);
    }
}
