// PNG outputs as ormel-host deflates them by default, in stretches on
// several cores joined into one zlib stream: read back to the pixels
// written by libpng, by stb and by Python's own zlib and row unfiltering,
// whatever the picture's shape; the same bytes whatever the number of
// threads.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/images/image_file.h"
#include "host/images/png_deflate.h"
#include "tests/e2e/host_process.h"

namespace {

// Runs and noise, so that deflate finds runs that a join cuts.
Image Sample(int32_t width, int32_t height, bool withAlpha) {
    Image image{width, height, {}, {}, {}};
    uint32_t seed = uint32_t(width) * 7919u + uint32_t(height);
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return uint8_t(seed >> 24);
    };
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count * 3; ++i) image.pixels.push_back(i / 3 / 11 % 3 == 0 ? next() : uint8_t(i % 3 * 80));
    if (withAlpha)
        for (size_t i = 0; i < count; ++i) image.alpha.push_back(i / 5 % 2 ? next() : uint8_t(255));
    return image;
}

// Red, green, blue (and alpha) of every pixel, top row first.
std::vector<uint8_t> PngOrder(const Image& image) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < size_t(image.width) * size_t(image.height); ++i) {
        bytes.insert(bytes.end(), {image.pixels[3 * i + 2], image.pixels[3 * i + 1], image.pixels[3 * i]});
        if (!image.alpha.empty()) bytes.push_back(image.alpha[i]);
    }
    return bytes;
}

// Every chunk's CRC checked, the IDAT chunks' data joined and inflated by
// Python's zlib (which checks the Adler-32), the rows unfiltered: the
// samples go to the second file, the number of IDAT chunks to standard
// output.
const char kPythonDecoder[] = R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
at, idat, kinds = 8, b'', []
while at < len(data):
    length, = struct.unpack('>I', data[at:at + 4])
    body = data[at + 4:at + 8 + length]
    assert struct.unpack('>I', data[at + 8 + length:at + 12 + length])[0] == zlib.crc32(body), body[:4]
    kinds.append(body[:4])
    if body[:4] == b'IHDR':
        width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body[4:])
    if body[:4] == b'IDAT':
        idat += body[4:]
    at += 12 + length
assert kinds[0] == b'IHDR' and kinds[-1] == b'IEND' and depth == 8 and interlace == 0
raw = zlib.decompress(idat)
step = 4 if colour == 6 else 3
stride = width * step
assert len(raw) == height * (stride + 1)
out, above = bytearray(), bytearray(stride)
for y in range(height):
    kind = raw[y * (stride + 1)]
    row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = row[i - step] if i >= step else 0
        b = above[i]
        c = above[i - step] if i >= step else 0
        if kind == 0: p = 0
        elif kind == 1: p = a
        elif kind == 2: p = b
        elif kind == 3: p = (a + b) // 2
        else:
            pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
            p = a if pa <= pb and pa <= pc else b if pb <= pc else c
        row[i] = (row[i] + p) & 255
    out += row
    above = row
open(sys.argv[2], 'wb').write(out)
print(kinds.count(b'IDAT'))
)";

struct Shape {
    int32_t width, height;
    // Stretches of kPngStretchBytes (256 KB) of filtered bytes, each an IDAT chunk.
    int stretches;
};

// One pixel; one column and one row over several stretches (a row wider
// than a stretch is a stretch); odd sides; rows that split unevenly.
const Shape kShapes[] = {{1, 1, 1}, {1, 250000, 4}, {200000, 2, 2}, {37, 23, 1}, {613, 457, 4}};

class PngOutputTest : public HostTest {};

TEST_F(PngOutputTest, EveryDecoderReadsThePixelsWritten) {
    WriteFile(work / "decode.py", kPythonDecoder);
    for (const Shape& shape : kShapes)
        for (const bool withAlpha : {false, true}) {
            SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height) +
                         (withAlpha ? " with alpha" : ""));
            const Image image = Sample(shape.width, shape.height, withAlpha);
            WriteImage(image, work / "out.png");

            const Image read = ReadImage(work / "out.png");
            EXPECT_EQ(read.pixels, image.pixels);
            EXPECT_EQ(read.alpha, image.alpha);

            const std::vector<uint8_t> samples = PngOrder(image);
            int width = 0, height = 0, channels = 0;
            stbi_uc* decoded = stbi_load((work / "out.png").c_str(), &width, &height, &channels, 0);
            ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
            EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + samples.size()), samples);
            EXPECT_EQ(channels, withAlpha ? 4 : 3);
            stbi_image_free(decoded);

            const std::string command = "python3 " + (work / "decode.py").string() + " " +
                                        (work / "out.png").string() + " " + (work / "samples").string();
            std::FILE* python = popen(command.c_str(), "r");
            ASSERT_NE(python, nullptr);
            int chunks = 0;
            EXPECT_EQ(std::fscanf(python, "%d", &chunks), 1);
            EXPECT_EQ(pclose(python), 0);
            const std::string pythonSamples = ReadFile(work / "samples");
            EXPECT_EQ(std::vector<uint8_t>(pythonSamples.begin(), pythonSamples.end()), samples);
            // With alpha the rows are longer: as many stretches or more.
            EXPECT_GE(chunks, shape.stretches);
            if (!withAlpha) {
                EXPECT_EQ(chunks, shape.stretches);
            }
        }
}

TEST_F(PngOutputTest, TheBytesDoNotDependOnTheThreads) {
    for (const Shape& shape : {kShapes[1], kShapes[4]}) {
        const Image image = Sample(shape.width, shape.height, true);
        const PngRows rows{image.pixels.data(), image.alpha.data(), uint32_t(image.width), uint32_t(image.height)};
        std::vector<uint8_t> first;
        for (const unsigned threads : {1u, 2u, 3u, 8u, 33u}) {
            SCOPED_TRACE(threads);
            std::vector<uint8_t> stream;
            std::vector<int64_t> done;
            DeflatePngRows(
                rows, threads, [&](const uint8_t* bytes, size_t length) { stream.insert(stream.end(), bytes, bytes + length); },
                [&](int64_t rowsDone) { done.push_back(rowsDone); });
            if (first.empty()) first = stream;
            EXPECT_EQ(stream, first);
            ASSERT_GE(done.size(), 2u);
            EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
            EXPECT_EQ(done.back(), shape.height);
        }
    }
}

}  // namespace
