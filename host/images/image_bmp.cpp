// Windows bitmaps, read and written by hand on both builds: every header from
// the 12-byte core to V5, 1 to 32 bits per pixel, bit fields, top-down rows.
// Compressed bitmaps (RLE, embedded JPEG or PNG) are refused.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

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

}  // namespace

Image ReadBmp(const ImageSource& source) {
    // Room for the 14-byte file header and the largest info header accepted below, 124 bytes.
    uint8_t head[14 + 124] = {};
    // 18 bytes reach just past the info header's size field, which tells how much more to read.
    Read(source, head, 18, "inside the bitmap header");
    if (head[0] != 'B' || head[1] != 'M') ImageFail(source.name, "not a BMP image");
    const uint32_t dataOffset = Le32(head + 10);
    const uint32_t headerSize = Le32(head + 14);
    // Must come before the next read: it keeps that read inside `head` and the size minus 4 from
    // wrapping.
    if (headerSize != 12 && (headerSize < 40 || headerSize > 124))
        ImageFail(source.name, "a bitmap header of " + std::to_string(headerSize) + " bytes");
    Read(source, head + 18, headerSize - 4, "inside the bitmap header");
    const uint8_t* info = head + 14;
    const bool core = headerSize == 12;
    // The 12-byte header has unsigned 16-bit sizes at other offsets; the later ones have signed
    // 32-bit sizes.
    const int64_t width = core ? Le16(info + 4) : int32_t(Le32(info + 4));
    const int64_t declaredHeight = core ? Le16(info + 6) : int32_t(Le32(info + 8));
    const int bits = core ? Le16(info + 10) : Le16(info + 14);
    const uint32_t compression = core ? kRgb : Le32(info + 16);
    uint32_t colours = core ? 0 : Le32(info + 32);
    const bool topDown = declaredHeight < 0;
    // In 64 bits even the lowest 32-bit height can be negated without overflow.
    const int64_t height = topDown ? -declaredHeight : declaredHeight;
    // Counts the bytes consumed from the start of the file. Each later read ahead of the pixels
    // must add to it, or the skip to the pixels would land in the wrong place.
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
        // Headers under 52 bytes have no room for masks, so these are read from the file after the
        // header: with a 40-byte header and three masks, position goes from 54 to 66.
        if (headerSize < 52) {
            uint8_t extra[16];
            const size_t count = compression == kAlphaBitFields ? 4 : 3;
            Read(source, extra, 4 * count, "inside the bit fields");
            position += 4 * count;
            for (size_t i = 0; i < count; ++i) masks[i] = Le32(extra + 4 * i);
        } else {
            for (size_t i = 0; i < 3; ++i) masks[i] = Le32(info + 40 + 4 * i);
            // The alpha mask ends at byte 56 of the header, so a 52-byte header has none.
            if (headerSize >= 56) masks[3] = Le32(info + 52);
        }
    } else if (bits == 16) {
        // Five bits for each colour; the top bit is ignored.
        masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (bits == 32) {
        // The fourth byte is not taken as alpha unless a mask says so.
        masks = {0xFF0000, 0xFF00, 0xFF, 0};
    }
    const BitField red(masks[0]), green(masks[1]), blue(masks[2]), alphaField(masks[3]);
    // An empty mask passes. 0x0F0F fails, since 0x0F0F & 0x0F10 leaves 0x0F00.
    for (const BitField* field : {&red, &green, &blue, &alphaField})
        if (!field->Contiguous()) ImageFail(source.name, "a bit field of scattered bits");

    std::vector<std::array<uint8_t, 3>> palette;
    if (bits <= 8) {
        const uint32_t most = 1u << bits;
        // Zero stands for a full table. A larger count is cut to what the pixels can index, and
        // the surplus entries are passed over with the gap before the pixels.
        if (colours == 0 || colours > most) colours = most;
        const size_t entry = core ? 3 : 4;
        std::vector<uint8_t> table(colours * entry);
        Read(source, table.data(), table.size(), "inside the colour table");
        position += table.size();
        // Sized for every index the bits can form, not just the entries read, so a pixel beyond a
        // short table comes out black instead of reading past the end.
        palette.resize(most, {0, 0, 0});
        for (uint32_t i = 0; i < colours; ++i)
            palette[i] = {table[entry * i], table[entry * i + 1], table[entry * i + 2]};
    }
    // The file is only read forwards, and the subtraction below would wrap if the offset lay
    // behind.
    if (dataOffset < position) ImageFail(source.name, "pixels that overlap the bitmap header");

    Image image;
    AllocateImage(image, width, height, alphaField.mask != 0, source);
    // Passes over the gap by reading it, with no seek: 300 bytes go as 256 and then 44.
    for (uint8_t skipped[256]; position < dataOffset;) {
        const size_t step = size_t(std::min<uint64_t>(sizeof skipped, dataOffset - position));
        Read(source, skipped, step, "before its pixels");
        position += step;
    }

    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored
    // in 16.
    const size_t stride = (size_t(image.width) * size_t(bits) + 31) / 32 * 4;
    std::vector<uint8_t> line(stride);
    for (int64_t done = 0; done < image.height; ++done) {
        Read(source, line.data(), stride, "before its last pixel row");
        // Unless the height was negative, the file's first row is the bottom one and goes to the
        // last row of the image.
        const size_t y = size_t(topDown ? done : image.height - 1 - done);
        uint8_t* out = image.pixels.data() + y * size_t(image.width) * 3;
        uint8_t* alpha = image.alpha.empty() ? nullptr : image.alpha.data() + y * size_t(image.width);
        for (size_t x = 0; x < size_t(image.width); ++x, out += 3) {
            if (bits == 24) {
                std::copy_n(&line[3 * x], 3, out);
            } else if (bits <= 8) {
                const size_t bit = x * size_t(bits);
                // The leftmost pixel lies in the highest bits: at 4 bits, pixel 2 is the upper
                // half of byte 1 and pixel 3 the lower half.
                const unsigned index = line[bit / 8] >> (8 - bits - bit % 8) & ((1u << bits) - 1);
                std::copy_n(palette[index].data(), 3, out);
            } else {
                const uint32_t value = bits == 16 ? Le16(&line[2 * x]) : Le32(&line[4 * x]);
                out[0] = blue.Of(value);
                out[1] = green.Of(value);
                out[2] = red.Of(value);
                if (alpha) alpha[x] = alphaField.Of(value);
            }
        }
        ReportRows(source.options.progress, done + 1, image.height);
    }
    return image;
}

void WriteBmp(std::FILE* file, const Image& image, const ImageProgress& progress) {
    // 24 bits with the 40-byte header; with alpha, 32 bits of bit fields
    // with the V4 header, which is what readers take for alpha.
    const bool withAlpha = !image.alpha.empty();
    const uint32_t headerSize = withAlpha ? 108 : 40;
    // Four bytes per pixel need no padding; three are rounded up, so 5 pixels take 16 bytes.
    const size_t stride = withAlpha ? size_t(image.width) * 4 : (size_t(image.width) * 3 + 3) / 4 * 4;
    const uint64_t dataSize = uint64_t(stride) * uint64_t(image.height);
    // The file size is stored in 32 bits; the sum is made in 64 so that it can be compared before
    // it is cut.
    if (14 + headerSize + dataSize > UINT32_MAX) throw HostError("too large for a BMP file");
    std::vector<uint8_t> header;
    header.push_back('B');
    header.push_back('M');
    PutLe32(header, uint32_t(14 + headerSize + dataSize));
    PutLe32(header, 0);
    // The pixels follow the header directly, at 54 or, with alpha, 122.
    PutLe32(header, 14 + headerSize);
    PutLe32(header, headerSize);
    PutLe32(header, uint32_t(image.width));
    // A positive height declares the rows bottom-up, as the loop below writes them.
    PutLe32(header, uint32_t(image.height));
    PutLe16(header, 1);
    PutLe16(header, withAlpha ? 32 : 24);
    PutLe32(header, withAlpha ? kBitFields : kRgb);
    for (int i = 0; i < 5; ++i) PutLe32(header, 0);
    if (withAlpha) {
        // In the order red, green, blue, alpha; read as a little-endian number, the bytes written
        // below fit these masks.
        for (const uint32_t mask : {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u}) PutLe32(header, mask);
        // The fields so far take 70 bytes; zeros fill the V4 header up to 122.
        header.resize(14 + headerSize, 0);
    }
    std::fwrite(header.data(), 1, header.size(), file);

    // The copies never reach the padding, so it stays zero in every row.
    std::vector<uint8_t> line(stride, 0);
    for (int64_t done = 0; done < image.height; ++done) {
        const size_t y = size_t(image.height - 1 - done);
        const uint8_t* in = image.pixels.data() + y * size_t(image.width) * 3;
        if (withAlpha) {
            const uint8_t* alpha = image.alpha.data() + y * size_t(image.width);
            for (size_t x = 0; x < size_t(image.width); ++x) {
                std::copy_n(in + 3 * x, 3, &line[4 * x]);
                line[4 * x + 3] = alpha[x];
            }
        } else {
            std::copy_n(in, size_t(image.width) * 3, line.data());
        }
        // A short write stops here without throwing; the stream's error indicator is what tells
        // the caller.
        if (std::fwrite(line.data(), 1, stride, file) != stride) return;
        ReportRows(progress, done + 1, image.height);
    }
}
