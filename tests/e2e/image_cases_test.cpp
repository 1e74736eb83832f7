// Image files that a user may bring, made here byte by byte: damaged and
// hostile ones, each refused with one line that names the file and the
// reason, no output and exit 2; and valid ones of every kind the readers
// take, read to the right pixels. With ORMEL_WINE_HOST set (its own ctest
// entry), the Windows host under Wine gets the same files and must answer
// alike and write the native host's bytes.
#include <sys/resource.h>
#include <zlib.h>

#include <cstdlib>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/images/image_file.h"
#include "tests/e2e/host_process.h"

namespace {

std::string Le32(uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string Le16(uint16_t v) { return {char(v), char(v >> 8)}; }
std::string Be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string PngChunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    return Be32(uint32_t(data.size())) + body + Be32(uint32_t(crc));
}

std::string Deflated(const std::string& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), 9);
    out.resize(size);
    return out;
}

const std::string kPngSignature = "\x89PNG\r\n\x1A\n";

std::string PngHeader(uint32_t width, uint32_t height, int depth, int colourType, int interlace) {
    return PngChunk("IHDR", Be32(width) + Be32(height) + char(depth) + char(colourType) + '\0' + '\0' +
                                char(interlace));
}

// A PNG of `rows` (raw samples, filter 0) with `extra` chunks before IDAT;
// interlaced, each Adam7 pass takes its pixels from the rows.
std::string Png(uint32_t width, const std::vector<std::string>& rows, int depth, int colourType,
                const std::string& extra = "", bool interlaced = false) {
    const size_t pixelBytes = rows[0].size() / width;
    std::string raw;
    if (!interlaced) {
        for (const std::string& row : rows) raw += '\0' + row;
    } else {
        static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& pass : passes)
            for (size_t y = size_t(pass[1]); y < rows.size(); y += size_t(pass[3])) {
                std::string line;
                for (size_t x = size_t(pass[0]); x < width; x += size_t(pass[2]))
                    line += rows[y].substr(x * pixelBytes, pixelBytes);
                if (!line.empty()) raw += '\0' + line;
            }
    }
    return kPngSignature + PngHeader(width, uint32_t(rows.size()), depth, colourType, interlaced) + extra +
           PngChunk("IDAT", Deflated(raw)) + PngChunk("IEND", "");
}

// A bitmap: the file header, an info header of `headerSize` bytes (masks in
// it from 52 bytes on), then `afterHeader` (colour table or masks) and rows.
std::string Bmp(int32_t width, int32_t height, int bits, uint32_t compression, uint32_t headerSize,
                const std::string& masks, const std::string& afterHeader, const std::string& pixels) {
    std::string info = Le32(headerSize) + Le32(uint32_t(width)) + Le32(uint32_t(height)) + Le16(1) +
                       Le16(uint16_t(bits)) + Le32(compression) + std::string(20, '\0');
    if (headerSize >= 52) info += masks;
    info.resize(headerSize, '\0');
    const uint32_t offset = uint32_t(14 + info.size() + afterHeader.size());
    return "BM" + Le32(uint32_t(offset + pixels.size())) + Le32(0) + Le32(offset) + info + afterHeader +
           pixels;
}

// A baseline JPEG up to its first scan, with no scan data: enough for
// every reader to learn the size and the colour space.
std::string JpegHeader(uint16_t width, uint16_t height, int components) {
    const auto be16 = [](uint16_t v) { return std::string{char(v >> 8), char(v)}; };
    std::string frame = '\x08' + be16(height) + be16(width) + char(components);
    std::string scan(1, char(components));
    for (int c = 1; c <= components; ++c) {
        frame += std::string{char(c), '\x11', '\0'};
        scan += std::string{char(c), '\0'};
    }
    scan += std::string("\x00\x3F\x00", 3);
    return "\xFF\xD8\xFF\xDB" + be16(67) + '\0' + std::string(64, '\x01') + "\xFF\xC0" +
           be16(uint16_t(frame.size() + 2)) + frame + "\xFF\xDA" + be16(uint16_t(scan.size() + 2)) + scan +
           "\xFF\xD9";
}

// A JPEG of a picture with detail in every block, as the native host
// writes it.
std::string EncodedJpeg() {
    Image image{64, 48, {}, {}, {}};
    uint32_t seed = 7;
    for (int i = 0; i < 64 * 48 * 3; ++i) {
        seed = seed * 1103515245u + 12345u;
        image.pixels.push_back(uint8_t(i / 3 % 64 * 3 + (seed >> 28)));
    }
    char* bytes = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&bytes, &length);
    WriteImageTo(out, image, ImageFormat::Jpeg, "fixture");
    std::fclose(out);
    std::string jpeg(bytes, length);
    std::free(bytes);
    return jpeg;
}

struct RefusedCase {
    const char* name;
    std::string bytes;
    // Part of the one line.
    const char* reason;
    // Added to the run's words.
    std::vector<std::string> options = {};
};

std::vector<RefusedCase> RefusedCases() {
    // A deflate stream whose first block has the reserved type 3.
    const std::string reservedBlock = std::string("\x78\x01\x07\xFF\xFF\xFF", 6);
    const std::string rgbRow(6, '\x40');
    const std::string jpeg = EncodedJpeg();
    const Picture noise = MakePicture(16, 16, 3);
    std::vector<std::string> noiseRows;
    std::string raw;
    for (size_t y = 0; y < 16; ++y) {
        noiseRows.emplace_back(noise.bytes.begin() + y * 48, noise.bytes.begin() + (y + 1) * 48);
        raw += '\0' + noiseRows.back();
    }
    const std::string png = Png(16, noiseRows, 8, 2);
    const std::string stream = Deflated(raw);
    std::string deepRaw;
    for (const std::string& row : noiseRows) deepRaw += '\0' + row + row;
    const std::string deepStream = Deflated(deepRaw);
    // A palette image whose critical chunk `damaged` (IHDR, PLTE, IDAT,
    // IEND in that order) fails its CRC.
    const auto failingCrc = [](size_t damaged) {
        std::string chunks[] = {PngHeader(2, 1, 8, 3, 0), PngChunk("PLTE", "\x10\x20\x30"),
                                PngChunk("IDAT", Deflated(std::string(3, '\0'))), PngChunk("IEND", "")};
        chunks[damaged].back() ^= 1;
        return kPngSignature + chunks[0] + chunks[1] + chunks[2] + chunks[3];
    };
    return {
        {"reserved_block.png",
         kPngSignature + PngHeader(2, 2, 8, 2, 0) + PngChunk("IDAT", reservedBlock) + PngChunk("IEND", ""),
         "cannot decode the PNG"},
        {"bomb.png",
         kPngSignature + PngHeader(16384, 16384, 8, 2, 0) + PngChunk("IDAT", Deflated(std::string(1 << 20, '\0'))) +
             PngChunk("IEND", ""),
         "pixels exceed the budget"},
        {"bad_chunk_name.png",
         kPngSignature + PngHeader(2, 1, 8, 2, 0) + PngChunk(std::string("A\nb\0", 4), "x") +
             PngChunk("IDAT", Deflated('\0' + rgbRow)) + PngChunk("IEND", ""),
         ""},
        {"zero_width.bmp", Bmp(0, 2, 24, 0, 40, "", "", ""), "the image has no pixels (0 \u00D7 2)"},
        {"zero_width.ppm", "P6\n0 2\n255\n", "the image has no pixels (0 \u00D7 2)"},
        {"p6_alone.ppm", "P6", "a damaged PPM header"},
        {"p6_0_0.ppm", "P6 0 0", "a damaged PPM header"},
        {"p6_negative.ppm", "P6 -4 3", "a damaged PPM header"},
        {"p6_empty_image.ppm", "P6 0 0 255\n", "the image has no pixels (0 \u00D7 0)"},
        {"short.ppm", "P6\n4 4\n255\n" + std::string(40, '\x11'), "the file ends before its last pixel row"},
        // 16-bit samples, refused before any note on reducing them.
        {"short_deep.ppm", "P6\n2 2\n65535\n" + std::string(12, '\x11'), "the file ends before its last pixel row"},
        {"above_maxval.ppm", "P6\n1 1\n15\n\x0F\x10\x01", "a sample above the maximum value 15"},
        {"maxval_0.ppm", "P6\n1 1\n0\n\x00\x00\x00", "a PPM maximum value of 0"},
        {"huge.bmp", Bmp(60000, 60000, 24, 0, 40, "", "", std::string(24, '\0')), "pixels exceed the budget"},
        {"rle.bmp", Bmp(2, 2, 8, 1, 40, "", std::string(1024, '\0'), std::string(8, '\0')),
         "a compressed bitmap"},
        {"not_png.png", "GIF89a", "not a PNG image"},
        {"not_jpeg.jpg", "GIF89a", "not a JPEG image"},
        {"cmyk.jpg", JpegHeader(8, 8, 4), "a CMYK JPEG (only grey and colour ones are read)"},
        {"huge.jpg", JpegHeader(60000, 60000, 3), "pixels exceed the budget"},
        {"largest.jpg", JpegHeader(65500, 65500, 3), "pixels exceed the budget", {"--max-pixels", "1"}},
        // Refused before libpng sizes its row buffers for the width.
        {"widest.png",
         kPngSignature + PngHeader(0x7FFFFFFF, 1, 8, 2, 0) + PngChunk("IDAT", Deflated(std::string(8, '\0'))) +
             PngChunk("IEND", ""),
         "pixels exceed the budget", {"--max-pixels", "1"}},
        // Few pixels but many rows, each row weighed as at least 3 pixels.
        {"tallest.png",
         kPngSignature + PngHeader(1, 199999999, 8, 0, 0) + PngChunk("IDAT", Deflated(std::string(8, '\0'))) +
             PngChunk("IEND", ""),
         "1 \u00D7 199999999 pixels (a row weighs at least 3) exceed the budget of 200000000"},
        // A PNG side beyond what both hosts' codecs read, within the budget.
        {"tall_side.png",
         kPngSignature + PngHeader(1, 1000001, 8, 0, 0) + PngChunk("IDAT", Deflated(std::string(8, '\0'))) +
             PngChunk("IEND", ""),
         "a side of 1000001 pixels (1 to 1000000 are valid in this format)"},
        {"wide_side.png",
         kPngSignature + PngHeader(1000001, 1, 8, 0, 0) + PngChunk("IDAT", Deflated(std::string(8, '\0'))) +
             PngChunk("IEND", ""),
         "a side of 1000001 pixels (1 to 1000000 are valid in this format)"},
        // Sides that a signed 32-bit number cannot hold, within the budget.
        {"tall_side.ppm", "P6\n1 2147483648\n255\nABC", "a side of 2147483648 pixels (1 to 2147483647 are valid)",
         {"--max-pixels", "4294967296"}},
        {"wide_side.ppm", "P6\n2147483648 1\n255\nABC", "a side of 2147483648 pixels (1 to 2147483647 are valid)",
         {"--max-pixels", "4294967296"}},
        {"tall_side.bmp", Bmp(1, INT32_MIN, 24, 0, 40, "", "", std::string(4, '\0')),
         "a side of 2147483648 pixels (1 to 2147483647 are valid)", {"--max-pixels", "4294967296"}},
        {"no_frame.jpg", "\xFF\xD8\xFF\xD9", "cannot decode the JPEG"},
        // Cut short: in the scan data, and by its end marker alone.
        {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), "cannot decode the JPEG"},
        {"no_end.jpg", jpeg.substr(0, jpeg.size() - 2), "cannot decode the JPEG"},
        {"cut.png", png.substr(0, png.size() / 2), "cannot decode the PNG (the file ends before IEND)"},
        {"no_iend.png", png.substr(0, png.size() - 12), "cannot decode the PNG (the file ends before IEND)"},
        // Refused in libpng's words, though Windows' codec takes them.
        {"ihdr_crc.png", failingCrc(0), "cannot decode the PNG (IHDR: CRC error)"},
        {"plte_crc.png", failingCrc(1), "cannot decode the PNG (PLTE: CRC error)"},
        {"idat_crc.png", failingCrc(2), "cannot decode the PNG (IDAT: CRC error)"},
        {"iend_crc.png", failingCrc(3), "cannot decode the PNG (IEND: CRC error)"},
        // The IDAT chunk whole, its compressed rows ending early.
        {"short_idat.png",
         kPngSignature + PngHeader(16, 16, 8, 2, 0) + PngChunk("IDAT", stream.substr(0, stream.size() / 2)) +
             PngChunk("IEND", ""),
         "cannot decode the PNG"},
        {"short_deep.png",
         kPngSignature + PngHeader(16, 16, 16, 2, 0) + PngChunk("IDAT", deepStream.substr(0, deepStream.size() / 2)) +
             PngChunk("IEND", ""),
         "cannot decode the PNG"},
        {"folder.png", "", "is a folder, not an image"},
    };
}

struct ReadCase {
    const char* name;
    std::string bytes;
    // Blue, green, red, top row first; alpha or none.
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> alpha;
};

std::vector<ReadCase> ReadCases() {
    const std::string rgbRows[2] = {std::string("\xC8\x64\x32\x01\x02\x03", 6),
                                    std::string("\x0A\x14\x1E\xFA\x00\x80", 6)};
    const std::vector<uint8_t> bgr = {50, 100, 200, 3, 2, 1, 30, 20, 10, 128, 0, 250};
    const std::string palette = PngChunk("PLTE", std::string("\x00\x00\xFF\x00\xFF\x00\x10\x20\x30", 9));
    const std::string transparency = PngChunk("tRNS", std::string("\x80\xFF", 2));
    return {
        {"rgb.ppm", "P6\n# a comment\n2 2\n255\n" + rgbRows[0] + rgbRows[1], bgr, {}},
        {"maxval_15.ppm", std::string("P6 1 1 15\n\x0F\x07\x00", 13), {0, 119, 255}, {}},
        {"maxval_1.ppm", "P6 2 1 1\n" + std::string("\x01\x00\x01\x00\x00\x01", 6), {255, 0, 255, 255, 0, 0}, {}},
        {"deep.ppm", "P6 1 1 65535\n" + std::string("\xFF\xFF\x80\x80\x00\x01", 6), {0, 128, 255}, {}},
        {"rgb.png", Png(2, {rgbRows[0], rgbRows[1]}, 8, 2), bgr, {}},
        {"interlaced.png", Png(2, {rgbRows[0], rgbRows[1]}, 8, 2, "", true), bgr, {}},
        {"grey.png", Png(2, {std::string("\x00\x5A", 2), std::string("\xB4\xFF", 2)}, 8, 0),
         {0, 0, 0, 90, 90, 90, 180, 180, 180, 255, 255, 255}, {}},
        {"grey_alpha.png", Png(2, {std::string("\x5A\x01\xB4\x02", 4)}, 8, 4), {90, 90, 90, 180, 180, 180}, {1, 2}},
        {"rgba.png", Png(1, {std::string("\xC8\x64\x32\x07", 4), std::string("\x01\x02\x03\xFF", 4)}, 8, 6),
         {50, 100, 200, 3, 2, 1}, {7, 255}},
        {"palette.png", Png(3, {std::string("\x00\x01\x02", 3)}, 8, 3, palette),
         {255, 0, 0, 0, 255, 0, 48, 32, 16}, {}},
        // Indices past the palette's end are black in both hosts.
        {"palette_past_end.png", Png(3, {std::string("\x00\x01\xFF", 3)}, 8, 3,
             PngChunk("PLTE", std::string("\x00\x00\xFF\x00\xFF\x00", 6))),
         {255, 0, 0, 0, 255, 0, 0, 0, 0}, {}},
        {"palette_alpha.png", Png(2, {std::string("\x00\x01", 2)}, 8, 3, palette + transparency),
         {255, 0, 0, 0, 255, 0}, {128, 255}},
        {"deep.png", Png(1, {std::string("\xFF\xFF\x80\x80\x00\x01", 6)}, 16, 2), {0, 128, 255}, {}},
        {"bottom_up.bmp", Bmp(2, 2, 24, 0, 40, "", "", std::string("\x1E\x14\x0A\x80\x00\xFA\0\0", 8) +
                                                          std::string("\x32\x64\xC8\x03\x02\x01\0\0", 8)),
         bgr, {}},
        {"top_down.bmp", Bmp(2, -2, 24, 0, 40, "", "", std::string("\x32\x64\xC8\x03\x02\x01\0\0", 8) +
                                                           std::string("\x1E\x14\x0A\x80\x00\xFA\0\0", 8)),
         bgr, {}},
        {"palette.bmp", Bmp(3, 1, 8, 0, 40, "", Le32(0xFF0000) + Le32(0x00FF00) + Le32(0x102030) +
                                                   std::string(253 * 4, '\0'),
                            std::string("\x00\x01\x02\x00", 4)),
         {0, 0, 255, 0, 255, 0, 48, 32, 16}, {}},
        {"v3_bitfields.bmp",
         Bmp(2, 1, 32, 3, 56, Le32(0xFF0000) + Le32(0xFF00) + Le32(0xFF) + Le32(0xFF000000), "",
             Le32(0x80C86432) + Le32(0x01010203)),
         {50, 100, 200, 3, 2, 1}, {128, 1}},
        {"rgb565.bmp", Bmp(1, 1, 16, 3, 40, "", Le32(0xF800) + Le32(0x07E0) + Le32(0x001F), Le16(0xF81F) + Le16(0)),
         {255, 0, 255}, {}},
    };
}

using ImageCasesTest = BothHostsTest;

std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST_F(ImageCasesTest, DamagedAndHostileFilesAreRefusedInOneLine) {
    for (const RefusedCase& bad : RefusedCases()) {
        SCOPED_TRACE(bad.name);
        if (std::string(bad.name) == "folder.png") fs::create_directory(work / bad.name);
        else WriteFile(work / bad.name, bad.bytes);
        for (const auto& host : hosts)
            for (const char* output : {"out.png", "out.ppm"}) {
                SCOPED_TRACE(host.back() + " to " + output);
                std::vector<std::string> words = {"run", "ORMEL_04", bad.name, output};
                words.insert(words.end(), bad.options.begin(), bad.options.end());
                const HostResult run = Run(host, words);
                EXPECT_EQ(run.status, 2);
                // Refused before the pixels or the decoder's rows are allocated.
                EXPECT_LT(run.peakKilobytes, 64 * 1024);
                ExpectOneErrorLine(run.err);
                EXPECT_EQ(run.err.rfind(std::string("ormel-host: ") + bad.name + ": ", 0), 0u) << run.err;
                EXPECT_NE(run.err.find(bad.reason), std::string::npos) << run.err;
                EXPECT_EQ(run.err.find('\0'), std::string::npos);
                EXPECT_EQ(FilesIn(work), std::set<std::string>{bad.name});
            }
        fs::remove_all(work / bad.name);
    }
}

struct StandardInputCase {
    const char* format;
    // The one line's reason for endless zeros, and for a header declaring
    // more pixels than the budget followed by gigabytes.
    const char* notIt;
    std::string hugeHeader;
};

// Read through "-": refused by the signature or the header, never by the
// memory that holding all of standard input would take.
TEST_F(ImageCasesTest, StandardInputIsRefusedByItsSignatureOrHeaderBeforeTheRest) {
    const std::vector<StandardInputCase> cases = {
        // libpng reads the chunks up to the image data before the size.
        {"png", "not a PNG image", kPngSignature + PngHeader(100000, 100000, 8, 2, 0) + Be32(0x7FFFFFFF) + "IDAT"},
        {"jpg", "not a JPEG image", JpegHeader(60000, 60000, 3)},
        {"bmp", "not a BMP image", Bmp(60000, 60000, 24, 0, 40, "", "", "")},
        {"ppm", "not a binary PPM image", "P6\n100000 100000\n255\n"},
    };
    const fs::path huge = root / "huge_header";
    for (const StandardInputCase& input : cases) {
        SCOPED_TRACE(input.format);
        WriteFile(huge, input.hugeHeader);
        // Sparse: 3 GB of zeros that take no disk.
        fs::resize_file(huge, uint64_t(3) << 30);
        for (const auto& host : hosts)
            for (const auto& [standardInput, reason] :
                 {std::pair<fs::path, std::string>{"/dev/zero", input.notIt}, {huge, "pixels exceed the budget"}}) {
                SCOPED_TRACE(host.back() + " from " + standardInput.string());
                const HostResult run =
                    Run(host, {"run", "ORMEL_01", "-", "out.png", "--format", input.format}, {}, standardInput);
                EXPECT_EQ(run.status, 2);
                EXPECT_LT(run.peakKilobytes, 64 * 1024);
                ExpectOneErrorLine(run.err);
                EXPECT_EQ(run.err.rfind("ormel-host: standard input: ", 0), 0u) << run.err;
                EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
                EXPECT_TRUE(FilesIn(work).empty());
            }
    }
}

// The budget weighs a narrow picture by its rows, alike on both hosts: one
// pixel wide and 4 rows weighs 12 pixels; the widest PNG side is read.
TEST_F(ImageCasesTest, TheBudgetWeighsEachRowAsAtLeastThreePixels) {
    struct BudgetCase {
        const char* name;
        uint32_t width;
        uint32_t height;
        const char* budget;
        int status;
    };
    const BudgetCase cases[] = {{"narrow.png", 1, 4, "12", 0},
                                {"narrow.png", 1, 4, "11", 2},
                                {"two_wide.png", 2, 4, "12", 0},
                                {"two_wide.png", 2, 4, "11", 2},
                                {"widest_side.png", 1000000, 1, "200000000", 0}};
    for (const BudgetCase& sized : cases) {
        SCOPED_TRACE(std::string(sized.name) + " within " + sized.budget);
        WriteFile(work / sized.name,
                  Png(sized.width, std::vector<std::string>(sized.height, std::string(sized.width, '\x40')), 8, 0));
        for (const auto& host : hosts) {
            SCOPED_TRACE(host.back());
            const HostResult run = Run(host, {"run", "ORMEL_04", sized.name, "out.png", "--max-pixels", sized.budget});
            EXPECT_EQ(run.status, sized.status) << run.err;
            if (sized.status == 0) {
                const Image out = ReadImage(work / "out.png");
                EXPECT_EQ(out.width, int32_t(sized.width));
                EXPECT_EQ(out.height, int32_t(sized.height));
            } else {
                EXPECT_NE(run.err.find("exceed the budget of " + std::string(sized.budget)), std::string::npos)
                    << run.err;
            }
            fs::remove(work / "out.png");
        }
        fs::remove(work / sized.name);
    }
}

// Read in this process to the expected pixels; run through a plug-in by
// each host, the same PPM bytes and the same note for 16-bit samples, and
// the same pixels in a PNG or BMP output.
TEST_F(ImageCasesTest, EveryKindOfInputIsReadToItsPixels) {
    for (const ReadCase& good : ReadCases()) {
        SCOPED_TRACE(good.name);
        WriteFile(work / good.name, good.bytes);
        const Image image = ReadImage(work / good.name);
        EXPECT_EQ(image.pixels, good.pixels);
        EXPECT_EQ(image.alpha, good.alpha);

        const bool deep = std::string(good.name).rfind("deep", 0) == 0;
        std::string first;
        for (const auto& host : hosts) {
            SCOPED_TRACE(host.back());
            const HostResult run = Run(host, {"run", "ORMEL_04", good.name, "out.ppm"});
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, deep ? "ormel-host: " + std::string(good.name) +
                                          ": 16-bit samples reduced to 8 bits\n"
                                    : std::string());
            const std::string written = ReadFile(work / "out.ppm");
            EXPECT_FALSE(written.empty());
            if (first.empty()) first = written;
            EXPECT_EQ(written, first);
            // Every writer of this host gives back those pixels, and the
            // alpha channel as it came in.
            const Image filtered = ReadImage(work / "out.ppm");
            for (const char* output : {"out.png", "out.bmp"}) {
                SCOPED_TRACE(output);
                EXPECT_EQ(Run(host, {"run", "ORMEL_04", good.name, output}).status, 0);
                const Image back = ReadImage(work / output);
                EXPECT_EQ(back.pixels, filtered.pixels);
                EXPECT_EQ(back.alpha, good.alpha);
            }
            // A JPEG output drops the alpha channel.
            const HostResult jpeg = Run(host, {"run", "ORMEL_04", good.name, "out.jpg"});
            EXPECT_EQ(jpeg.status, 0) << jpeg.err;
            EXPECT_EQ(ReadImage(work / "out.jpg").pixels.size(), filtered.pixels.size());
        }
    }
}

}  // namespace

namespace {

// A profile that libpng takes for an RGB image: a display class header in
// the D50 connection space, no tags, and bytes that do not compress (libpng
// drops a compressed profile shorter than its first read).
std::string IccProfile() {
    std::string profile = Be32(228) + Be32(0) + Be32(0x02100000) + "mntrRGB XYZ " + std::string(12, '\0') +
                          "acsp" + std::string(24, '\0') + Be32(0) + Be32(0xF6D6) + Be32(0x10000) +
                          Be32(0xD32D);
    profile.resize(128, '\0');
    profile += Be32(0);
    for (int i = 0; i < 96; ++i) profile += char((i * 37 + 11) % 251);
    return profile;
}

ImageExtras ExtrasOf(const Image& image) { return image.extras; }

void ExpectSameExtras(const ImageExtras& got, const ImageExtras& want) {
    EXPECT_EQ(got.iccProfile, want.iccProfile);
    ASSERT_EQ(got.resolution.has_value(), want.resolution.has_value());
    if (want.resolution) {
        EXPECT_EQ(got.resolution->unit, want.resolution->unit);
        EXPECT_EQ(got.resolution->x, want.resolution->x);
        EXPECT_EQ(got.resolution->y, want.resolution->y);
    }
    ASSERT_EQ(got.texts.size(), want.texts.size());
    for (size_t i = 0; i < want.texts.size(); ++i) {
        EXPECT_EQ(got.texts[i].key, want.texts[i].key);
        EXPECT_EQ(got.texts[i].text, want.texts[i].text);
        EXPECT_EQ(got.texts[i].compression, want.texts[i].compression);
    }
}

// Each host carries them, and the outputs read back here say the same; its
// PNG outputs hold the same pixels, its decodings of a JPEG the same bytes.
TEST_F(ImageCasesTest, ProfileResolutionAndTextGoToAnOutputOfTheSameType) {
    const std::string profile = IccProfile();
    const std::string chunks =
        PngChunk("iCCP", std::string("display\0\0", 9) + Deflated(profile)) +
        PngChunk("pHYs", Be32(3780) + Be32(2835) + '\x01') + PngChunk("tEXt", std::string("Title\0Fields", 12)) +
        PngChunk("iTXt", std::string("Author\0\0\0ja\0\0", 13) + "\xE5\xB1\xB1");
    WriteFile(work / "in.png", Png(2, {std::string(6, '\x40'), std::string(6, '\x80')}, 8, 2, chunks));
    const ImageExtras read = ExtrasOf(ReadImage(work / "in.png"));
    EXPECT_EQ(std::string(read.iccProfile.begin(), read.iccProfile.end()), profile);
    EXPECT_EQ(read.iccName, "display");
    ASSERT_TRUE(read.resolution);
    EXPECT_EQ(read.resolution->x, 3780u);
    ASSERT_EQ(read.texts.size(), 2u);
    EXPECT_EQ(read.texts[1].language, "ja");
    EXPECT_EQ(read.texts[1].text, "\xE5\xB1\xB1");

    // A JPEG's profile and density, to a JPEG; its pixels within a few
    // levels of a smooth picture.
    Image jpeg{64, 16, {}, {}, {}};
    for (int i = 0; i < 64 * 16 * 3; ++i) jpeg.pixels.push_back(uint8_t(i / 3 % 64 * 4));
    jpeg.extras.from = ImageFormat::Jpeg;
    jpeg.extras.iccProfile.assign(profile.begin(), profile.end());
    jpeg.extras.resolution = ImageResolution{1, 300, 150};
    WriteImage(jpeg, work / "in.jpg");
    ExpectSameExtras(ExtrasOf(ReadImage(work / "in.jpg")), jpeg.extras);
    const Image decoded = ReadImage(work / "in.jpg");
    ASSERT_EQ(decoded.pixels.size(), jpeg.pixels.size());
    for (size_t i = 0; i < decoded.pixels.size(); ++i)
        ASSERT_LE(std::abs(decoded.pixels[i] - jpeg.pixels[i]), 4) << i;

    std::optional<Image> firstPng;
    std::string firstDecoding;
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.back());
        ASSERT_EQ(Run(host, {"run", "ORMEL_04", "in.png", "out.png"}).status, 0);
        const Image png = ReadImage(work / "out.png");
        ExpectSameExtras(png.extras, read);
        if (!firstPng) firstPng = png;
        EXPECT_EQ(png.pixels, firstPng->pixels);
        ASSERT_EQ(Run(host, {"run", "ORMEL_04", "in.png", "out.jpg"}).status, 0);
        ExpectSameExtras(ExtrasOf(ReadImage(work / "out.jpg")), {});

        ASSERT_EQ(Run(host, {"run", "ORMEL_04", "in.jpg", "out2.jpg"}).status, 0);
        ExpectSameExtras(ExtrasOf(ReadImage(work / "out2.jpg")), jpeg.extras);
        ASSERT_EQ(Run(host, {"run", "ORMEL_04", "in.jpg", "out2.png"}).status, 0);
        ExpectSameExtras(ExtrasOf(ReadImage(work / "out2.png")), {});
        ASSERT_EQ(Run(host, {"run", "ORMEL_04", "in.jpg", "out2.ppm"}).status, 0);
        if (firstDecoding.empty()) firstDecoding = ReadFile(work / "out2.ppm");
        EXPECT_EQ(ReadFile(work / "out2.ppm"), firstDecoding);
    }
}

// A grey PNG's own profile for grey pixels has no place in the RGB output,
// which is written without it.
TEST_F(ImageCasesTest, AProfileForGreyPixelsStaysBehind) {
    std::string profile = IccProfile();
    profile.replace(16, 4, "GRAY");
    WriteFile(work / "in.png", Png(2, {std::string("\x00\x5A", 2)}, 8, 0,
                                   PngChunk("iCCP", std::string("grey\0\0", 6) + Deflated(profile))));
    const std::vector<uint8_t> read = ReadImage(work / "in.png").extras.iccProfile;
    ASSERT_EQ(std::string(read.begin(), read.end()), profile);
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.back());
        const HostResult run = Run(host, {"run", "ORMEL_04", "in.png", "out.png"});
        ASSERT_EQ(run.status, 0) << run.err;
        const Image out = ReadImage(work / "out.png");
        EXPECT_TRUE(out.extras.iccProfile.empty());
        // Posterize at its defaults takes 90 to 85.
        EXPECT_EQ(out.pixels, (std::vector<uint8_t>{0, 0, 0, 85, 85, 85}));
    }
}

using ImageExtrasTest = HostTest;

TEST_F(ImageExtrasTest, MaxPixelsRefusesALargerDeclaredSize) {
    WriteFile(work / "in.ppm", "P6 3 2 255\n" + std::string(18, '\x10'));
    const HostResult refused = Host({"run", "ORMEL_04", "in.ppm", "out.ppm", "--max-pixels", "5"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "ormel-host: in.ppm: 3 \u00D7 2 pixels exceed the budget of 5 (--max-pixels)\n");
    EXPECT_FALSE(fs::exists(work / "out.ppm"));
    EXPECT_EQ(Host({"run", "ORMEL_04", "in.ppm", "out.ppm", "--max-pixels", "6"}).status, 0);
    for (const char* value : {"0", "-1", "many", "99999999999999999999"}) {
        const HostResult bad = Host({"run", "ORMEL_04", "in.ppm", "out.ppm", "--max-pixels", value});
        EXPECT_EQ(bad.status, 2) << value;
        ExpectOneErrorLine(bad.err);
    }
}

// OUT is replaced by a rename: a link there is replaced, never written
// through, and the temporary beside it is gone.
TEST_F(ImageExtrasTest, AnOutputThatIsALinkIsReplacedNotFollowed) {
    WriteFile(work / "in.ppm", "P6 1 1 255\n\x10\x20\x30");
    WriteFile(work / "victim.ppm", "keep");
    fs::create_symlink("victim.ppm", work / "out.ppm");
    ASSERT_EQ(Host({"run", "ORMEL_04", "in.ppm", "out.ppm"}).status, 0);
    EXPECT_FALSE(fs::is_symlink(work / "out.ppm"));
    EXPECT_EQ(ReadFile(work / "victim.ppm"), "keep");
    EXPECT_EQ(FilesIn(work), (std::set<std::string>{"in.ppm", "out.ppm", "victim.ppm"}));
}

// A text chunk declaring 2 GB in a file of a few bytes: libpng would
// allocate all of it before reading any.
TEST_F(ImageExtrasTest, AChunkDeclaringGigabytesIsRefusedWithoutTakingThem) {
    WriteFile(work / "in.png", kPngSignature + PngHeader(2, 1, 8, 2, 0) + Be32(0x7C000000) + "tEXtTitle" +
                                   std::string(64, 'x'));
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_THROW(ReadImage(work / "in.png"), HostError);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes";
}

TEST_F(ImageExtrasTest, AFolderGivenAsTheScriptIsNamedInOneLine) {
    fs::create_directory(work / "script");
    const HostResult run = Host({"options", "ORMEL_04", "--script", "script"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ormel-host: script: is a folder, not a script\n");
}

}  // namespace

namespace {

std::string Inflated(const std::string& compressed) {
    std::string out(1 << 20, '\0');
    uLongf size = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                   uLong(compressed.size())) != Z_OK)
        return "";
    out.resize(size);
    return out;
}

// The profile of a demo photo: one that libpng reads and refuses to write,
// as a known incorrect sRGB profile.
std::string PhotoProfile() {
    const std::string png = ReadFile(fs::path(ORMEL_PHOTOS) / "astronaut.png");
    for (size_t at = 8; at + 12 <= png.size();) {
        const auto byte = [&](size_t i) { return uint32_t(uint8_t(png[at + i])); };
        const uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        if (png.compare(at + 4, 4, "iCCP") == 0) {
            const std::string data = png.substr(at + 8, length);
            return Inflated(data.substr(data.find('\0') + 2));
        }
        at += 12 + size_t(length);
    }
    return "";
}

// The photo's profile, and the same with the relative intent, which libpng
// knows too; texts whose keywords libpng would repair or refuse; chunks
// whose CRC fails. Each is left out with a line of its own; the pixels and
// the other text go out.
TEST_F(ImageCasesTest, AProfileOrTextThatCannotBeCarriedIsLeftOutWithANote) {
    std::string profile = PhotoProfile();
    ASSERT_EQ(profile.size(), 3144u) << "the demo photos come with scripts/ormel setup";
    fs::create_directory(work / "settings");
    for (const char intent : {'\0', '\1'}) {
        SCOPED_TRACE(int(intent));
        profile[67] = intent;
        std::string damagedResolution = PngChunk("pHYs", Be32(3780) + Be32(3780) + '\x01');
        damagedResolution.back() ^= 1;
        std::string damagedText = PngChunk("tEXt", std::string("Note\0lost", 9));
        damagedText.back() ^= 1;
        const std::string chunks = PngChunk("iCCP", std::string("sRGB\0\0", 6) + Deflated(profile)) +
                                   damagedResolution + damagedText +
                                   PngChunk("tEXt", std::string(" Title\0Fields", 13)) +
                                   PngChunk("tEXt", std::string("\0none", 5)) +
                                   PngChunk("tEXt", std::string("Author\0Me", 9));
        WriteFile(work / "in.png", Png(2, {std::string(6, '\x40'), std::string(6, '\x90')}, 8, 2, chunks));
        std::optional<std::vector<uint8_t>> firstPixels;
        for (const auto& host : hosts) {
            SCOPED_TRACE(host.back());
            const HostResult run = Run(host, {"run", "ORMEL_04", "in.png", "out.png", "--settings-dir", "settings/"});
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err,
                      "ormel-host: in.png: its pHYs chunk is damaged and was not carried\n"
                      "ormel-host: in.png: its tEXt chunk is damaged and was not carried\n"
                      "ormel-host: in.png: its colour profile is damaged and was not carried\n"
                      "ormel-host: in.png: its text \" Title\" has a damaged keyword and was not carried\n"
                      "ormel-host: in.png: its text \"\" has a damaged keyword and was not carried\n");
            const Image out = ReadImage(work / "out.png");
            EXPECT_TRUE(out.extras.iccProfile.empty());
            EXPECT_FALSE(out.extras.resolution);
            ASSERT_EQ(out.extras.texts.size(), 1u);
            EXPECT_EQ(out.extras.texts[0].key, "Author");
            EXPECT_EQ(out.extras.texts[0].text, "Me");
            ASSERT_EQ(out.pixels.size(), 12u);
            if (!firstPixels) firstPixels = out.pixels;
            EXPECT_EQ(out.pixels, *firstPixels);
        }
    }
}

// Carried chunks that libpng drops as it reads them, whose structure the
// Windows host checks alike; and two that both keep.
struct DroppedChunkCase {
    const char* name;
    std::string chunks;
    // After the image data.
    std::string lateChunks;
    // The line's note; none for a file whose chunks are kept.
    const char* note;
};

std::vector<DroppedChunkCase> DroppedChunkCases() {
    using namespace std::string_literals;
    const std::string stream = Deflated("text");
    const std::string resolution = PngChunk("pHYs", Be32(3780) + Be32(3780) + '\x01');
    const char* const text = "its zTXt chunk is damaged and was not carried";
    const char* const international = "its iTXt chunk is damaged and was not carried";
    const char* const physical = "its pHYs chunk is damaged and was not carried";
    const char* const profile = "its colour profile is damaged and was not carried";
    const auto profileNamed = [](const std::string& name) {
        return PngChunk("iCCP", name + "\0\0"s + Deflated(IccProfile()));
    };
    std::string failingProfile = profileNamed("display");
    failingProfile.back() ^= 1;
    return {
        {"kept.png",
         PngChunk("zTXt", "Note\0\0"s + stream) + PngChunk("iTXt", "Title\0\0\x05" "en\0Titel\0Fields"s), "",
         nullptr},
        {"z_method.png", PngChunk("zTXt", "Note\0\x01"s + stream), "", text},
        {"z_stream.png", PngChunk("zTXt", "Note\0\0garbage"s), "", text},
        {"z_cut.png", PngChunk("zTXt", "Note"), "", text},
        {"z_no_keyword.png", PngChunk("zTXt", "\0\0"s + stream), "", text},
        {"i_flag.png", PngChunk("iTXt", "Title\0\x05\0" "en\0\0Fields"s), "", international},
        {"i_method.png", PngChunk("iTXt", "Title\0\x01\x05" "en\0\0"s + stream), "", international},
        {"i_cut.png", PngChunk("iTXt", "Title\0\0\0" "en"s), "", international},
        {"i_stream.png", PngChunk("iTXt", "Title\0\x01\0" "en\0\0garbage"s), "", international},
        {"p_length.png", PngChunk("pHYs", Be32(3780) + Be32(3780)), "", physical},
        {"p_second.png", resolution + PngChunk("pHYs", Be32(1) + Be32(1) + '\x01'), "", physical},
        {"p_late.png", "", resolution, physical},
        // libpng keeps a profile whose CRC fails, but warns, and writes no
        // name without a byte in 33..126 or 161..255; the last one's it does.
        {"c_crc.png", failingProfile, "", profile},
        {"c_no_name.png", profileNamed("\x9c\x96\x8c\x86"), "", profile},
        {"c_spaces.png", profileNamed(" \x7f  "), "", profile},
        {"c_kept.png", profileNamed("\xa1"), "", nullptr},
    };
}

TEST_F(ImageCasesTest, ChunksThatLibpngDropsAreLeftOutAlikeWithANote) {
    fs::create_directories(work / "in");
    fs::create_directory(work / "settings");
    std::vector<std::string> words = {"run", "ORMEL_04"};
    std::string notes;
    for (const DroppedChunkCase& dropped : DroppedChunkCases()) {
        std::string png = Png(2, {std::string(6, '\x40')}, 8, 2, dropped.chunks);
        png.insert(png.size() - 12, dropped.lateChunks);
        WriteFile(work / "in" / dropped.name, png);
        words.push_back("in/" + std::string(dropped.name));
        if (dropped.note) notes += "ormel-host: in/" + std::string(dropped.name) + ": " + dropped.note + "\n";
    }
    // One job, so that the notes come in the inputs' order.
    words.insert(words.end(), {"--jobs", "1", "--settings-dir", "settings/", "--out-dir"});
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.back());
        const std::string folder = host.size() == 1 ? "native" : "wine";
        words.push_back(folder);
        const HostResult run = Run(host, words);
        words.pop_back();
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, notes);
        for (const DroppedChunkCase& dropped : DroppedChunkCases()) {
            SCOPED_TRACE(dropped.name);
            const ImageExtras out = ReadImage(work / folder / dropped.name).extras;
            const std::string name = dropped.name;
            EXPECT_EQ(out.texts.size(), name == "kept.png" ? 2u : 0u);
            EXPECT_EQ(out.iccProfile.empty(), name != "c_kept.png");
            ASSERT_EQ(out.resolution.has_value(), name == "p_second.png");
            if (out.resolution) {
                EXPECT_EQ(out.resolution->x, 3780u);
            }
        }
    }
}

// --quality: refused outside 1..100, and where no output of the run is a
// JPEG; taken for a batch with one JPEG output among others. The native
// host's files grow with it and its default is 92. (Wine's codec keeps
// its own quality whatever it is asked.)
TEST_F(ImageCasesTest, QualitySetsTheJpegOutputsAlone) {
    SavePicture(MakePicture(64, 64, 3), work / "in.ppm");
    WriteImage(Image{1, 1, {10, 20, 30}, {}, {}}, work / "small.jpg");
    fs::create_directory(work / "settings");
    const std::vector<std::string> run = {"run", "ORMEL_04", "in.ppm", "--settings-dir", "settings/"};
    const auto with = [&](std::vector<std::string> words) {
        words.insert(words.begin(), run.begin(), run.end());
        return words;
    };
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.back());
        for (const char* bad : {"0", "-5", "high", "92.5"}) {
            SCOPED_TRACE(bad);
            const HostResult refused = Run(host, with({"out.jpg", "--quality", bad}));
            EXPECT_EQ(refused.status, 2);
            ExpectOneErrorLine(refused.err);
            EXPECT_EQ(refused.err.rfind("ormel-host: --quality: \"" + std::string(bad) +
                                            "\" is not a whole number from 1 to 100", 0),
                      0u)
                << refused.err;
        }
        const HostResult png = Run(host, with({"out.png", "--quality", "80"}));
        EXPECT_EQ(png.status, 2);
        EXPECT_EQ(png.err, "ormel-host: --quality: no output of this run is a JPEG file\n");
        EXPECT_EQ(FilesIn(work), (std::set<std::string>{"in.ppm", "small.jpg", "settings"}));

        const HostResult batch = Run(host, {"run", "ORMEL_04", "in.ppm", "small.jpg", "--out-dir", "batch",
                                            "--quality", "50", "--settings-dir", "settings/"});
        EXPECT_EQ(batch.status, 0) << batch.err;
        EXPECT_EQ(FilesIn(work / "batch"), (std::set<std::string>{"in.ppm", "small.jpg"}));
        fs::remove_all(work / "batch");
    }
    const std::vector<std::string>& native = hosts[0];
    std::vector<uintmax_t> sizes;
    for (const char* quality : {"10", "50", "90", "100"}) {
        ASSERT_EQ(Run(native, with({"out.jpg", "--quality", quality})).status, 0);
        sizes.push_back(fs::file_size(work / "out.jpg"));
    }
    for (size_t i = 1; i < sizes.size(); ++i) EXPECT_LT(sizes[i - 1], sizes[i]) << i;
    ASSERT_EQ(Run(native, with({"q92.jpg", "--quality", "92"})).status, 0);
    ASSERT_EQ(Run(native, with({"default.jpg"})).status, 0);
    EXPECT_EQ(ReadFile(work / "default.jpg"), ReadFile(work / "q92.jpg"));
    EXPECT_NE(ReadFile(work / "default.jpg"), ReadFile(work / "out.jpg"));
}

}  // namespace

namespace {

// The demo's photos as a user brings them, in every format the host reads,
// through every plug-in at its defaults: a batch of all of them succeeds on
// each host with the same notes, and with ORMEL_WINE_HOST set the Windows
// host writes the same BMP and PPM bytes and the same PNG pixels and texts
// as the native one, and JPEGs of the same picture (the codecs encode each
// in their own way, both at Wine's quality).
using DemoPhotosTest = ImageCasesTest;

// The mean difference per sample of two decodings, in the row where they
// differ most: a band of lost or shifted rows stands out.
double WorstRowDifference(const Image& a, const Image& b) {
    const size_t rowBytes = size_t(a.width) * 3;
    double worst = 0;
    for (size_t y = 0; y < size_t(a.height); ++y) {
        uint64_t sum = 0;
        for (size_t i = y * rowBytes; i < (y + 1) * rowBytes; ++i) sum += uint64_t(std::abs(a.pixels[i] - b.pixels[i]));
        worst = std::max(worst, double(sum) / double(rowBytes));
    }
    return worst;
}

TEST_F(DemoPhotosTest, EveryPluginTakesEveryFormatAlikeOnBothHosts) {
    const fs::path photos = ORMEL_PHOTOS;
    fs::create_directories(work / "in");
    fs::create_directory(work / "settings");
    std::vector<std::string> inputs;
    std::string notes;
    for (const char* photo : {"astronaut", "chelsea", "coffee"}) {
        const fs::path source = photos / (photo + std::string(".png"));
        ASSERT_TRUE(fs::exists(source)) << "the demo photos come with scripts/ormel setup";
        const Image image = ReadImage(source);
        for (const char* extension : {".png", ".jpg", ".bmp", ".ppm"}) {
            const std::string name = photo + std::string(extension);
            inputs.push_back(name);
            if (name.ends_with(".png")) fs::copy_file(source, work / "in" / name);
            else WriteImage(image, work / "in" / name);
        }
        // Two of them carry a profile that libpng refuses to write.
        if (std::string(photo) != "coffee")
            notes += "ormel-host: in/" + std::string(photo) +
                     ".png: its colour profile is damaged and was not carried\n";
    }
    for (int number = 1; number <= 10; ++number) {
        char plugin[16];
        std::snprintf(plugin, sizeof plugin, "ORMEL_%02d", number);
        SCOPED_TRACE(plugin);
        std::vector<fs::path> folders;
        for (const auto& host : hosts) {
            SCOPED_TRACE(host.back());
            const fs::path folder = fs::path(host.size() == 1 ? "native" : "wine") / plugin;
            std::vector<std::string> words = {"run", plugin};
            for (const std::string& input : inputs) words.push_back("in/" + input);
            words.insert(words.end(), {"--out-dir", folder.string(), "--settings-dir", "settings/", "--quality", "75"});
            const HostResult run = Run(host, words);
            EXPECT_EQ(run.status, 0) << run.err;
            // The inputs run at once, so their notes come in any order.
            EXPECT_EQ(SortedLines(run.err), SortedLines(notes));
            folders.push_back(work / folder);
        }
        for (const std::string& input : inputs) {
            SCOPED_TRACE(input);
            const Image native = ReadImage(folders[0] / input);
            ASSERT_FALSE(native.pixels.empty());
            for (const fs::path& folder : std::span(folders).subspan(1)) {
                if (input.ends_with(".bmp") || input.ends_with(".ppm")) {
                    EXPECT_EQ(ReadFile(folder / input), ReadFile(folders[0] / input));
                    continue;
                }
                const Image other = ReadImage(folder / input);
                ASSERT_EQ(other.pixels.size(), native.pixels.size());
                if (input.ends_with(".jpg")) {
                    // Under 6 here, Posterize's hard edges the most; a row of
                    // lost or swapped samples is tens of levels off.
                    EXPECT_LT(WorstRowDifference(other, native), 10.0);
                } else {
                    EXPECT_EQ(other.pixels, native.pixels);
                    ExpectSameExtras(other.extras, native.extras);
                }
            }
        }
    }
}

}  // namespace

namespace {

// Where a PNG's first IDAT chunk starts.
size_t FirstImageData(const std::string& png) {
    size_t at = kPngSignature.size();
    while (at + 8 <= png.size() && png.compare(at + 4, 4, "IDAT") != 0)
        at += 12 + (uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
                    uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3])));
    return at;
}

// --png-compression: fast is the default, small libpng's standard form (the
// Windows codec's too: under Wine the same image data); both hold the same
// pixels and carry the same chunks, byte for byte natively. Refused for a value of
// neither kind and where no output of the run is a PNG.
TEST_F(ImageCasesTest, PngCompressionChoosesTheDeflatingOfPngOutputs) {
    const Picture noise = MakePicture(64, 48, 3);
    std::vector<std::string> rows;
    for (int y = 0; y < 48; ++y)
        rows.emplace_back(reinterpret_cast<const char*>(&noise.bytes[size_t(y) * 64 * 3]), 64 * 3);
    const std::string chunks =
        PngChunk("iCCP", std::string("display\0\0", 9) + Deflated(IccProfile())) +
        PngChunk("pHYs", Be32(3780) + Be32(2835) + '\x01') + PngChunk("tEXt", std::string("Title\0Fields", 12)) +
        PngChunk("zTXt", std::string("Comment\0\0", 9) + Deflated("a longer comment, compressed")) +
        PngChunk("iTXt", std::string("Author\0\0\0ja\0\0", 13) + "\xE5\xB1\xB1");
    WriteFile(work / "in.png", Png(64, rows, 8, 2, chunks));
    SavePicture(noise, work / "in.ppm");
    const std::vector<std::string> run = {"run", "ORMEL_04", "in.png"};
    const auto with = [&](std::vector<std::string> words) {
        words.insert(words.begin(), run.begin(), run.end());
        return words;
    };
    std::string nativeSmall;
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.back());
        const HostResult neither = Run(host, with({"out.png", "--png-compression", "medium"}));
        EXPECT_EQ(neither.status, 2);
        EXPECT_EQ(neither.err, "ormel-host: --png-compression: \"medium\" is neither fast nor small "
                               "(ormel-host --help shows the usage)\n");
        const HostResult noPng = Run(host, with({"out.ppm", "--png-compression", "small"}));
        EXPECT_EQ(noPng.status, 2);
        EXPECT_EQ(noPng.err, "ormel-host: --png-compression: no output of this run is a PNG file\n");
        EXPECT_EQ(FilesIn(work), (std::set<std::string>{"in.png", "in.ppm"}));

        ASSERT_EQ(Run(host, with({"default.png"})).status, 0);
        ASSERT_EQ(Run(host, with({"fast.png", "--png-compression", "fast"})).status, 0);
        ASSERT_EQ(Run(host, with({"small.png", "--png-compression", "small"})).status, 0);
        const std::string fast = ReadFile(work / "fast.png"), small = ReadFile(work / "small.png");
        EXPECT_EQ(ReadFile(work / "default.png"), fast);
        EXPECT_NE(fast, small);
        const Image fastImage = ReadImage(work / "fast.png"), smallImage = ReadImage(work / "small.png");
        EXPECT_EQ(fastImage.pixels, smallImage.pixels);
        ExpectSameExtras(fastImage.extras, smallImage.extras);
        ExpectSameExtras(smallImage.extras, ExtrasOf(ReadImage(work / "in.png")));
        // The Windows host copies the chunks as they came; its codec's image
        // data is libpng's at its standard settings.
        if (IsWine(host)) {
            EXPECT_TRUE(small.substr(FirstImageData(small)) == nativeSmall.substr(FirstImageData(nativeSmall)));
        } else {
            nativeSmall = small;
            EXPECT_TRUE(fast.substr(0, FirstImageData(fast)) == small.substr(0, FirstImageData(small)));
        }

        const HostResult batch = Run(host, {"run", "ORMEL_04", "in.png", "in.ppm", "--out-dir", "batch",
                                            "--png-compression", "small"});
        EXPECT_EQ(batch.status, 0) << batch.err;
        EXPECT_EQ(ReadFile(work / "batch" / "in.png"), small);
        fs::remove_all(work / "batch");
        for (const char* name : {"default.png", "fast.png", "small.png"}) fs::remove(work / name);
    }
}

}  // namespace
