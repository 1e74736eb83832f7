// Binary PPM (P6), read and written by hand, a block of rows at a time: red
// and blue are swapped in the one copy between the block and a row.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/images/image_codecs.h"

namespace {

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

// The pixels a megabyte of the file at a time: one read per block, and each
// row copied out of it with red and blue swapped.
struct PpmReader : FormatRowReader {
    std::FILE* file;
    std::string name;
    int64_t maxval;
    size_t rowBytes;
    int64_t rowsLeft;
    // Samples below the maximum scaled to 0..255, rounded; none for 255.
    std::vector<uint8_t> scale;
    size_t sampleBytes;
    // The rows as read, two bytes a sample above 255; scaled in place, so
    // that a 16-bit file's rows take no second buffer. Untouched until read
    // into, as BMP's: a file that declares more rows than it holds costs
    // what it holds.
    std::unique_ptr<uint8_t[]> block;
    size_t rowsPerBlock;
    size_t blockRows = 0;
    size_t nextInBlock = 0;

    PpmReader(const ImageSource& from, const ImageLayout& layout, int64_t maximum)
        : file(from.file), name(from.name), maxval(maximum), rowBytes(size_t(layout.width) * 3), rowsLeft(layout.height),
          sampleBytes(maximum > 255 ? 2 : 1) {
        if (maxval != 255) {
            scale.resize(size_t(maxval) + 1);
            for (int64_t v = 0; v <= maxval; ++v) scale[size_t(v)] = uint8_t((v * 255 + maxval / 2) / maxval);
        }
        rowsPerBlock = size_t(RowsPerBlock(rowBytes, layout.height));
        block.reset(new uint8_t[rowsPerBlock * rowBytes * sampleBytes]);
    }

    void FillBlock() {
        blockRows = size_t(std::min<int64_t>(int64_t(rowsPerBlock), rowsLeft));
        rowsLeft -= int64_t(blockRows);
        nextInBlock = 0;
        const size_t samples = blockRows * rowBytes;
        uint8_t* in = block.get();
        if (std::fread(in, sampleBytes, samples, file) != samples)
            ImageFail(name, "the file ends before its last pixel row");
        if (scale.empty()) return;
        for (size_t i = 0; i < samples; ++i) {
            const size_t v = sampleBytes == 2 ? size_t(in[2 * i]) << 8 | in[2 * i + 1] : in[i];
            if (v > size_t(maxval))
                ImageFail(name, "a sample above the maximum value " + std::to_string(maxval));
            block[i] = scale[v];  // behind every sample still to be read
        }
    }

    void ReadRow(uint8_t* pixels, uint8_t*) override {
        if (nextInBlock == blockRows) FillBlock();
        SwapRedAndBlue(block.get() + nextInBlock++ * rowBytes, pixels, rowBytes / 3);
    }
};

// Rows gathered into a block of about a megabyte, red and blue swapped as
// each comes, and written a block at a time.
struct PpmWriter : FormatRowWriter {
    std::FILE* file;
    size_t rowBytes;
    std::vector<uint8_t> block;
    size_t filled = 0;

    PpmWriter(std::FILE* out, const ImageLayout& layout)
        : file(out), rowBytes(size_t(layout.width) * 3),
          block(size_t(RowsPerBlock(rowBytes, layout.height)) * rowBytes) {
        std::fprintf(file, "P6\n%d %d\n255\n", int(layout.width), int(layout.height));
    }

    void WriteRow(int32_t, const uint8_t* pixels, const uint8_t*) override {
        SwapRedAndBlue(pixels, block.data() + filled, rowBytes / 3);
        filled += rowBytes;
        if (filled == block.size()) Finish();
    }

    void Finish() override {
        std::fwrite(block.data(), 1, filled, file);
        filled = 0;
    }
};

}  // namespace

OpenedRows OpenPpmRows(const ImageSource& source) {
    if (std::fgetc(source.file) != 'P' || std::fgetc(source.file) != '6')
        ImageFail(source.name, "not a binary PPM image");
    const int64_t width = HeaderNumber(source.file);
    const int64_t height = width < 0 ? -1 : HeaderNumber(source.file);
    const int64_t maxval = height < 0 ? -1 : HeaderNumber(source.file);
    if (maxval < 0) ImageFail(source.name, "a damaged PPM header");
    if (maxval < 1 || maxval > 65535)
        ImageFail(source.name, "a PPM maximum value of " + std::to_string(maxval) + " (1 to 65535 are valid)");
    CheckDeclaredSize(width, height, source);
    OpenedRows opened;
    opened.layout.width = int32_t(width);
    opened.layout.height = int32_t(height);
    if (maxval > 255) ImageNotice(source.name, kReducedSamples);
    opened.reader = std::make_unique<PpmReader>(source, opened.layout, maxval);
    return opened;
}

std::unique_ptr<FormatRowWriter> CreatePpmRows(std::FILE* file, const ImageLayout& layout) {
    return std::make_unique<PpmWriter>(file, layout);
}
