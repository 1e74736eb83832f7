// Windows bitmaps, read and written by hand on both builds: every header from
// the 12-byte core to V5, 1 to 32 bits per pixel, bit fields, top-down rows.
// Compressed bitmaps (RLE, embedded JPEG or PNG) are refused.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "host/host_error.h"
#include "host/images/image_codecs.h"

namespace {

// The top byte is widened before its shift, because 0x80 or more shifted by 24 does not fit a
// signed int.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Writes the lowest byte first by shifting, so the result does not depend on the machine's byte
// order.
void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutLe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// One channel's bit field: where it lies and how its values scale to 0..255.
struct BitField {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t maximum = 0;

    explicit BitField(uint32_t m = 0) : mask(m) {
        // An empty mask has no set bit, and the search below would never end.
        if (!mask) return;
        while (!(mask >> shift & 1)) ++shift;
        // For mask 0x03E0 the shift is 5 and the maximum 31.
        maximum = mask >> shift;
    }
    uint8_t Of(uint32_t value) const {
        if (!maximum) return 0;
        // Scales with rounding: under mask 0x03E0, 0x0200 gives 16, and (16 * 255 + 15) / 31 is
        // 132. The product is 64-bit because a wide mask would overflow 32 bits.
        return uint8_t((uint64_t((value & mask) >> shift) * 255 + maximum / 2) / maximum);
    }
    // A mask of contiguous bits, as every encoder writes.
    bool Contiguous() const { return (maximum & (maximum + 1)) == 0; }
};

// Takes exactly `bytes` bytes or fails; `what` completes the message that begins "the file ends".
void Read(const ImageSource& source, uint8_t* into, size_t bytes, const char* what) {
    if (std::fread(into, 1, bytes, source.file) != bytes)
        ImageFail(source.name, std::string("the file ends ") + what);
}

enum Compression : uint32_t { kRgb = 0, kBitFields = 3, kAlphaBitFields = 6 };

// The fields and the palette that a pixel's bits are read by.
struct BmpPixels {
    BitField red, green, blue, alpha;
    std::vector<std::array<uint8_t, 3>> palette;
};

bool Seek(std::FILE* file, int64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, offset, SEEK_SET) == 0;
#else
    return fseeko(file, off_t(offset), SEEK_SET) == 0;
#endif
}

int64_t Tell(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return int64_t(ftello(file));
#endif
}

// Rows top first, read a block of about a megabyte at a time. The blocks of
// a bottom-up bitmap are read by seeking to each, from the last in the
// file; on a stream that cannot seek its pixels are read whole first, one
// block of every row.
struct BmpReader : FormatRowReader {
    std::FILE* file;
    std::string name;
    size_t width;
    int bits;
    bool topDown;
    BmpPixels fields;
    size_t stride;
    int64_t dataStart;
    int64_t height;
    int64_t next = 0;
    // Whole rows in the file's order, and the top rows they are; untouched
    // until read into, so that a file that declares more rows than it holds
    // costs only what it holds.
    std::unique_ptr<uint8_t[]> block;
    size_t blockBytes = 0;
    int64_t blockTop = 0;
    int64_t blockRows = 0;

    BmpReader(const ImageSource& source, const ImageLayout& layout, int bitsPerPixel, bool topDownRows,
              BmpPixels pixels)
        : file(source.file), name(source.name), width(size_t(layout.width)), bits(bitsPerPixel),
          topDown(topDownRows), fields(std::move(pixels)),
          stride((size_t(layout.width) * size_t(bitsPerPixel) + 31) / 32 * 4), dataStart(Tell(source.file)),
          height(layout.height) {
        if (topDown || (dataStart >= 0 && Seek(file, dataStart))) {
            blockBytes = size_t(RowsPerBlock(stride, height)) * stride;
            block.reset(new uint8_t[blockBytes]);
            return;
        }
        blockBytes = stride * size_t(height);
        try {
            block.reset(new uint8_t[blockBytes]);
        } catch (const std::bad_alloc&) {
            throw ImageTooLarge(layout.width, layout.height);
        }
        Read(source, block.get(), blockBytes, "before its last pixel row");
        blockRows = height;
    }

    // The top rows from `next` on, as many as the block holds.
    void FillBlock() {
        blockTop = next;
        blockRows = std::min(int64_t(blockBytes / stride), height - next);
        if (!topDown && !Seek(file, dataStart + (height - next - blockRows) * int64_t(stride)))
            ImageFail(name, "the file ends before its last pixel row");
        const size_t bytes = size_t(blockRows) * stride;
        if (std::fread(block.get(), 1, bytes, file) != bytes)
            ImageFail(name, "the file ends before its last pixel row");
    }

    void ReadRow(uint8_t* out, uint8_t* alpha) override {
        if (next == blockTop + blockRows) FillBlock();
        const int64_t inBlock = next - blockTop;
        const uint8_t* in = block.get() + size_t(topDown ? inBlock : blockRows - 1 - inBlock) * stride;
        ++next;
        if (bits == 24) {
            std::copy_n(in, width * 3, out);
            return;
        }
        for (size_t x = 0; x < width; ++x, out += 3) {
            if (bits <= 8) {
                const size_t bit = x * size_t(bits);
                const unsigned index = in[bit / 8] >> (8 - bits - bit % 8) & ((1u << bits) - 1);
                std::copy_n(fields.palette[index].data(), 3, out);
            } else {
                const uint32_t value = bits == 16 ? Le16(&in[2 * x]) : Le32(&in[4 * x]);
                out[0] = fields.blue.Of(value);
                out[1] = fields.green.Of(value);
                out[2] = fields.red.Of(value);
                if (alpha) alpha[x] = fields.alpha.Of(value);
            }
        }
    }
};

// Rows gathered into a block of about a megabyte in the file's order, bottom
// row first, and written a block at a time: one block after the other when
// the rows come bottom first, each at its place by seeking when they come
// top first.
struct BmpWriter : FormatRowWriter {
    std::FILE* file;
    size_t width;
    int64_t height;
    bool withAlpha;
    bool bottomFirst;
    size_t stride;
    int64_t dataStart = 0;
    // Each row's padding stays the zeros it starts with.
    std::vector<uint8_t> block;
    int64_t rowsIn = 0;

    BmpWriter(std::FILE* out, const ImageLayout& layout, bool rowsBottomFirst)
        : file(out), width(size_t(layout.width)), height(layout.height), withAlpha(layout.alpha),
          bottomFirst(rowsBottomFirst),
          stride(layout.alpha ? size_t(layout.width) * 4 : (size_t(layout.width) * 3 + 3) / 4 * 4),
          block(size_t(RowsPerBlock(stride, layout.height)) * stride, 0) {}

    void WriteRow(int32_t, const uint8_t* in, const uint8_t* alpha) override {
        const int64_t perBlock = int64_t(block.size() / stride);
        const int64_t inBlock = rowsIn % perBlock;
        const int64_t blockRows = std::min(perBlock, height - (rowsIn - inBlock));
        uint8_t* line = block.data() + size_t(bottomFirst ? inBlock : blockRows - 1 - inBlock) * stride;
        if (withAlpha) {
            for (size_t x = 0; x < width; ++x) {
                std::copy_n(in + 3 * x, 3, &line[4 * x]);
                line[4 * x + 3] = alpha[x];
            }
        } else {
            std::copy_n(in, width * 3, line);
        }
        ++rowsIn;
        if (inBlock + 1 < blockRows) return;
        // Top first, the block's rows end the rows still to come in the file.
        if (!bottomFirst && !Seek(file, dataStart + (height - rowsIn) * int64_t(stride)))
            throw HostError("cannot write (the file cannot seek to its row)");
        std::fwrite(block.data(), 1, size_t(blockRows) * stride, file);
    }
};

}  // namespace

OpenedRows OpenBmpRows(const ImageSource& source) {
    uint8_t head[14 + 124] = {};
    Read(source, head, 18, "inside the bitmap header");
    if (head[0] != 'B' || head[1] != 'M') ImageFail(source.name, "not a BMP image");
    const uint32_t dataOffset = Le32(head + 10);
    const uint32_t headerSize = Le32(head + 14);
    if (headerSize != 12 && (headerSize < 40 || headerSize > 124))
        ImageFail(source.name, "a bitmap header of " + std::to_string(headerSize) + " bytes");
    Read(source, head + 18, headerSize - 4, "inside the bitmap header");
    const uint8_t* info = head + 14;
    const bool core = headerSize == 12;
    const int64_t width = core ? Le16(info + 4) : int32_t(Le32(info + 4));
    const int64_t declaredHeight = core ? Le16(info + 6) : int32_t(Le32(info + 8));
    const int bits = core ? Le16(info + 10) : Le16(info + 14);
    const uint32_t compression = core ? kRgb : Le32(info + 16);
    uint32_t colours = core ? 0 : Le32(info + 32);
    const bool topDown = declaredHeight < 0;
    const int64_t height = topDown ? -declaredHeight : declaredHeight;
    uint64_t position = 14 + headerSize;

    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
        ImageFail(source.name, "a compressed bitmap (compression " + std::to_string(compression) + ")");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        ImageFail(source.name, "a bitmap of " + std::to_string(bits) + " bits per pixel");
    const bool fields = compression != kRgb;
    if (fields && bits != 16 && bits != 32)
        ImageFail(source.name, "bit fields in a bitmap of " + std::to_string(bits) + " bits per pixel");

    // The masks lie in the V2 header and later ones, or right after the
    // 40-byte header.
    std::array<uint32_t, 4> masks = {0, 0, 0, 0};
    if (fields) {
        if (headerSize < 52) {
            uint8_t extra[16];
            const size_t count = compression == kAlphaBitFields ? 4 : 3;
            Read(source, extra, 4 * count, "inside the bit fields");
            position += 4 * count;
            for (size_t i = 0; i < count; ++i) masks[i] = Le32(extra + 4 * i);
        } else {
            for (size_t i = 0; i < 3; ++i) masks[i] = Le32(info + 40 + 4 * i);
            if (headerSize >= 56) masks[3] = Le32(info + 52);
        }
    } else if (bits == 16) {
        masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (bits == 32) {
        masks = {0xFF0000, 0xFF00, 0xFF, 0};
    }
    const BitField red(masks[0]), green(masks[1]), blue(masks[2]), alphaField(masks[3]);
    for (const BitField* field : {&red, &green, &blue, &alphaField})
        if (!field->Contiguous()) ImageFail(source.name, "a bit field of scattered bits");

    std::vector<std::array<uint8_t, 3>> palette;
    if (bits <= 8) {
        const uint32_t most = 1u << bits;
        if (colours == 0 || colours > most) colours = most;
        const size_t entry = core ? 3 : 4;
        std::vector<uint8_t> table(colours * entry);
        Read(source, table.data(), table.size(), "inside the colour table");
        position += table.size();
        palette.resize(most, {0, 0, 0});
        for (uint32_t i = 0; i < colours; ++i)
            palette[i] = {table[entry * i], table[entry * i + 1], table[entry * i + 2]};
    }
    if (dataOffset < position) ImageFail(source.name, "pixels that overlap the bitmap header");

    CheckDeclaredSize(width, height, source);
    for (uint8_t skipped[256]; position < dataOffset;) {
        const size_t step = size_t(std::min<uint64_t>(sizeof skipped, dataOffset - position));
        Read(source, skipped, step, "before its pixels");
        position += step;
    }
    OpenedRows opened;
    opened.layout.width = int32_t(width);
    opened.layout.height = int32_t(height);
    opened.layout.alpha = alphaField.mask != 0;
    opened.reader = std::make_unique<BmpReader>(source, opened.layout, bits, topDown,
                                                BmpPixels{red, green, blue, alphaField, std::move(palette)});
    return opened;
}

std::unique_ptr<FormatRowWriter> CreateBmpRows(std::FILE* file, const ImageLayout& layout, bool bottomFirst) {
    // 24 bits with the 40-byte header; with alpha, 32 bits of bit fields
    // with the V4 header, which is what readers take for alpha.
    const bool withAlpha = layout.alpha;
    const uint32_t headerSize = withAlpha ? 108 : 40;
    const size_t stride = withAlpha ? size_t(layout.width) * 4 : (size_t(layout.width) * 3 + 3) / 4 * 4;
    const uint64_t dataSize = uint64_t(stride) * uint64_t(layout.height);
    if (14 + headerSize + dataSize > UINT32_MAX) throw HostError("too large for a BMP file");
    std::vector<uint8_t> header;
    header.push_back('B');
    header.push_back('M');
    PutLe32(header, uint32_t(14 + headerSize + dataSize));
    PutLe32(header, 0);
    PutLe32(header, 14 + headerSize);
    PutLe32(header, headerSize);
    PutLe32(header, uint32_t(layout.width));
    PutLe32(header, uint32_t(layout.height));
    PutLe16(header, 1);
    PutLe16(header, withAlpha ? 32 : 24);
    PutLe32(header, withAlpha ? kBitFields : kRgb);
    for (int i = 0; i < 5; ++i) PutLe32(header, 0);
    if (withAlpha) {
        for (const uint32_t mask : {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u}) PutLe32(header, mask);
        header.resize(14 + headerSize, 0);
    }
    std::fwrite(header.data(), 1, header.size(), file);

    auto writer = std::make_unique<BmpWriter>(file, layout, bottomFirst);
    writer->dataStart = bottomFirst ? 0 : Tell(file);
    if (!bottomFirst && writer->dataStart < 0) throw HostError("cannot write (the stream cannot seek)");
    return writer;
}
