// PNG through libpng: rows decoded straight into the host's rows (blue first,
// grey and palettes expanded), ICC profile, physical resolution and text
// chunks kept for a PNG output. libpng writes an output up to its image
// data; that is deflated on every core unless the smallest file is asked
// for. libpng reports errors by longjmp, so each protected step keeps only
// plain values in its frame.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/host_error.h"
#include "host/images/image_codecs.h"
#include "host/images/png_deflate.h"

namespace {

// libpng's message of the failure, kept until the caller throws, and the
// carried chunks it dropped as damaged, in file order.
struct PngFailure {
    char message[256];
    char damaged[16][5];
    int damagedCount;
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message ? message : "unknown error");
    std::longjmp(png_jmpbuf(png), 1);
}

// libpng drops a carried chunk that it warns of ("TYPE: reason"): a failing
// CRC, a damaged structure, a resolution out of place. Of a profile it also
// warns when it keeps one; only a failing CRC drops it then.
void OnPngWarning(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    const std::string_view warning(message);
    if (warning.size() < 6 || warning.substr(4, 2) != ": " || failure->damagedCount == 16) return;
    const std::string_view type = warning.substr(0, 4);
    if (!IsCarriedPngChunk(type) || (type == "iCCP" && warning.substr(6) != "CRC error")) return;
    std::snprintf(failure->damaged[failure->damagedCount++], 5, "%.4s", message);
}

// libpng's own reading says "Read Error" for a file that ends early; the
// Windows build, which finds that before its codec, says it alike.
void OnPngRead(png_structp png, png_bytep data, size_t length) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, file) != length)
        png_error(png, std::ferror(file) ? "the file cannot be read" : kPngEndsEarly);
}

// The largest block libpng may allocate while it reads chunks: it allocates
// the length that a chunk declares (2 GB from a file of 3 KB) before it
// reads a byte of it. A chunk refused so is skipped, or the file refused.
constexpr png_alloc_size_t kLargestChunk = png_alloc_size_t(64) << 20;

struct PngMemory {
    // Off while the rows, whose buffers the checked header sizes, are read.
    bool readingChunks = true;
};

png_voidp OnPngAllocate(png_structp png, png_alloc_size_t size) {
    const auto* memory = static_cast<const PngMemory*>(png_get_mem_ptr(png));
    return memory->readingChunks && size > kLargestChunk ? nullptr : std::malloc(size);
}

void OnPngFree(png_structp, png_voidp block) { std::free(block); }

// What the reading learns from the header.
struct PngHeader {
    png_uint_32 width, height;
    int bitDepth, colourType, passes;
    bool alpha;
};

bool ReadPngHeader(png_structp png, png_infop info, std::FILE* file, PngHeader* header) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, file, OnPngRead);
    // The host's own check of the sides decides, in the words the Windows
    // build uses, not libpng's limits.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->bitDepth = png_get_bit_depth(png, info);
    header->colourType = png_get_color_type(png, info);
    header->alpha = (header->colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    return true;
}

// The rows decoded to blue, green, red (and alpha), the whole image a pass;
// libpng sizes its row buffers here, so only once the budget has passed the
// header.
bool StartPngRows(png_structp png, png_infop info, PngHeader* header) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    header->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// Where row y of the decoded form goes: `stride` bytes apart from `first`,
// or all at `first` when the stride is 0. Reckoned, not held, as a picture
// of many rows would take more memory in pointers than in pixels.
struct PngRowPlaces {
    uint8_t* first;
    size_t stride;
};

png_bytep RowAt(const PngRowPlaces& places, size_t y) { return places.first + y * places.stride; }

// Rows of the decoded form (3 or 4 bytes a pixel) into their places, then
// the chunks after them; the caller splits off alpha.
bool ReadPngRows(png_structp png, png_infop end, const PngRowPlaces* places, png_uint_32 height, int passes,
                 PngMemory* memory, void (*rowsDone)(void*, png_uint_32), void* context) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, RowAt(*places, y), nullptr);
            if (pass == passes - 1) rowsDone(context, y + 1);
        }
    memory->readingChunks = true;
    png_read_end(png, end);
    return true;
}

// Whether libpng writes the profile: it reads some that it refuses to
// write, such as the known incorrect sRGB profiles.
bool SetsProfile(png_structp png, png_infop info, const ImageExtras* extras) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, 1, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_set_iCCP(png, info, extras->iccName.c_str(), PNG_COMPRESSION_TYPE_BASE, extras->iccProfile.data(),
                 png_uint_32(extras->iccProfile.size()));
    return true;
}

struct PngWriting {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriting() { png_destroy_write_struct(&png, &info); }
};

// libpng's writing structures, reporting into `failure`.
void StartWriting(PngWriting& writing, PngFailure& failure) {
    writing.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
    if (!writing.png) throw std::bad_alloc();
    writing.info = png_create_info_struct(writing.png);
    if (!writing.info) throw std::bad_alloc();
}

bool WritesProfile(const ImageExtras& extras) {
    PngFailure failure{};
    PngWriting writing;
    StartWriting(writing, failure);
    return SetsProfile(writing.png, writing.info, &extras);
}

// Outputs are RGB: a profile for grey pixels has no place in them.
bool IsRgbProfile(const std::vector<uint8_t>& profile) {
    return profile.size() >= 20 && std::memcmp(&profile[16], "RGB ", 4) == 0;
}

// The profile kept, unless libpng would refuse it in an output: then left
// out with a note.
void KeepProfile(png_structp png, png_infop info, ImageExtras& extras, const std::string& name) {
    png_charp profileName = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (!png_get_iCCP(png, info, &profileName, &compression, &profile, &length)) return;
    extras.iccName = profileName;
    extras.iccProfile.assign(profile, profile + length);
    if (!IsRgbProfile(extras.iccProfile) || WritesProfile(extras)) return;
    extras.iccName.clear();
    extras.iccProfile.clear();
    ImageNotice(name, kDamagedProfile);
}

void KeepChunks(png_structp png, png_infop info, ImageExtras& extras, const std::string& name) {
    KeepProfile(png, info, extras, name);
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &x, &y, &unit)) extras.resolution = ImageResolution{uint8_t(unit), x, y};
    png_textp texts = nullptr;
    const int count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < count; ++i) {
        const png_text& text = texts[i];
        if (!IsCarriedKeyword(text.key)) {
            ImageNotice(name, DamagedKeywordNote(text.key));
            continue;
        }
        ImageText kept{text.compression, text.key, std::string(text.text ? text.text : "",
                       text.compression > 0 ? text.itxt_length : text.text_length), "", ""};
        if (text.lang) kept.language = text.lang;
        if (text.lang_key) kept.translatedKey = text.lang_key;
        extras.texts.push_back(std::move(kept));
    }
}

struct RowProgress {
    const ImageProgress* progress;
    png_uint_32 height;
};

void OnRowsDone(const RowProgress* rows, png_uint_32 done) {
    ReportRows(*rows->progress, done, rows->height);
}

// Blue, green, red and alpha of row y split into the image's rows and alpha.
void SplitAlpha(Image& image, const uint8_t* bgra, size_t y) {
    const size_t width = size_t(image.width);
    uint8_t* out = &image.pixels[y * width * 3];
    uint8_t* alpha = &image.alpha[y * width];
    for (size_t x = 0; x < width; ++x) {
        std::memcpy(out + 3 * x, bgra + 4 * x, 3);
        alpha[x] = bgra[4 * x + 3];
    }
}

// A row read into the one BGRA row (when not null) is split off before the
// next is read.
struct RowSplitting {
    Image* image;
    const uint8_t* bgraRow;
    RowProgress progress;
};

void OnRowRead(void* context, png_uint_32 done) {
    const auto* splitting = static_cast<RowSplitting*>(context);
    if (splitting->bgraRow) SplitAlpha(*splitting->image, splitting->bgraRow, done - 1);
    OnRowsDone(&splitting->progress, done);
}

// The read and info structures, destroyed however the reading ends.
struct PngReading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;
    ~PngReading() { png_destroy_read_struct(&png, &info, &end); }
};

}  // namespace

Image ReadPng(const ImageSource& source) {
    char signature[kPngSignatureLength] = {};
    if (std::fread(signature, 1, kPngSignatureLength, source.file) != kPngSignatureLength ||
        std::memcmp(signature, kPngSignature, kPngSignatureLength) != 0)
        ImageFail(source.name, "not a PNG image");
    PngFailure failure{};
    PngMemory memory;
    PngReading reading;
    reading.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning, &memory,
                                           OnPngAllocate, OnPngFree);
    if (!reading.png) throw std::bad_alloc();
    reading.info = png_create_info_struct(reading.png);
    reading.end = png_create_info_struct(reading.png);
    if (!reading.info || !reading.end) throw std::bad_alloc();
    png_set_sig_bytes(reading.png, int(kPngSignatureLength));

    PngHeader header{};
    if (!ReadPngHeader(reading.png, reading.info, source.file, &header))
        ImageFail(source.name, std::string("cannot decode the PNG (") + failure.message + ")");
    Image image;
    AllocateImage(image, header.width, header.height, header.alpha, source, kPngMaxSide);
    memory.readingChunks = false;
    if (!StartPngRows(reading.png, reading.info, &header))
        ImageFail(source.name, std::string("cannot decode the PNG (") + failure.message + ")");
    if (header.bitDepth == 16) ImageNotice(source.name, kReducedSamples);

    // Without alpha the rows decode in place; with it, into four bytes a
    // pixel, a whole image when interlaced passes revisit every row.
    const size_t width = image.width;
    std::vector<uint8_t> withAlpha;
    const size_t bgraRows = header.passes > 1 ? size_t(image.height) : 1;
    if (header.alpha) withAlpha.resize(bgraRows * width * 4);
    const PngRowPlaces places = header.alpha ? PngRowPlaces{withAlpha.data(), bgraRows == 1 ? 0 : width * 4}
                                             : PngRowPlaces{image.pixels.data(), width * 3};

    RowSplitting splitting{&image, header.alpha && bgraRows == 1 ? withAlpha.data() : nullptr,
                           {&source.options.progress, header.height}};
    if (!ReadPngRows(reading.png, reading.end, &places, header.height, header.passes, &memory, OnRowRead,
                     &splitting))
        ImageFail(source.name, std::string("cannot decode the PNG (") + failure.message + ")");
    if (header.alpha && bgraRows > 1)
        for (size_t y = 0; y < size_t(image.height); ++y) SplitAlpha(image, RowAt(places, y), y);
    for (int i = 0; i < failure.damagedCount; ++i) ImageNotice(source.name, DamagedChunkNote(failure.damaged[i]));
    KeepChunks(reading.png, reading.info, image.extras, source.name);
    KeepChunks(reading.png, reading.end, image.extras, source.name);
    return image;
}

namespace {

// The chunks kept from a PNG input, set on the output's info.
void SetChunks(png_structp png, png_infop info, const ImageExtras& extras, std::vector<png_text>& texts) {
    if (extras.from != ImageFormat::Png) return;
    if (IsRgbProfile(extras.iccProfile))
        png_set_iCCP(png, info, extras.iccName.c_str(), PNG_COMPRESSION_TYPE_BASE,
                     extras.iccProfile.data(), png_uint_32(extras.iccProfile.size()));
    if (extras.resolution)
        png_set_pHYs(png, info, extras.resolution->x, extras.resolution->y, extras.resolution->unit);
    for (const ImageText& text : extras.texts) {
        png_text entry{};
        entry.compression = text.compression;
        entry.key = const_cast<char*>(text.key.c_str());
        entry.text = const_cast<char*>(text.text.c_str());
        if (text.compression > 0) {
            entry.itxt_length = text.text.size();
            entry.lang = const_cast<char*>(text.language.c_str());
            entry.lang_key = const_cast<char*>(text.translatedKey.c_str());
        } else {
            entry.text_length = text.text.size();
        }
        texts.push_back(entry);
    }
    if (!texts.empty()) png_set_text(png, info, texts.data(), int(texts.size()));
}

bool WritePngInfo(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_info(png, info);
    return true;
}

// The rows and the end through libpng, at its standard level 6 with its
// adaptive row filters.
bool WritePngRows(png_structp png, png_infop info, const Image* image, uint8_t* bgraRow,
                  const ImageProgress* progress) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_bgr(png);
    const size_t width = size_t(image->width);
    for (size_t y = 0; y < size_t(image->height); ++y) {
        const uint8_t* row = &image->pixels[y * width * 3];
        if (bgraRow) {
            const uint8_t* alpha = &image->alpha[y * width];
            for (size_t x = 0; x < width; ++x) {
                std::memcpy(bgraRow + 4 * x, row + 3 * x, 3);
                bgraRow[4 * x + 3] = alpha[x];
            }
            row = bgraRow;
        }
        png_write_row(png, const_cast<png_bytep>(row));
        ReportRows(*progress, int64_t(y) + 1, image->height);
    }
    png_write_end(png, info);
    return true;
}

void WriteBigEndian(std::FILE* file, uint32_t value) {
    const uint8_t bytes[] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    std::fwrite(bytes, 1, sizeof bytes, file);
}

void WriteChunk(std::FILE* file, const char* type, const uint8_t* data, size_t length) {
    WriteBigEndian(file, uint32_t(length));
    std::fwrite(type, 1, 4, file);
    uLong crc = crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(type), 4);
    // IEND has no data, and no pointer to any: zlib would take a null one
    // for a request of the starting value.
    if (length) {
        std::fwrite(data, 1, length, file);
        crc = crc32_z(crc, data, length);
    }
    WriteBigEndian(file, uint32_t(crc));
}

// The image data deflated on every core, a stretch to an IDAT chunk, and
// IEND after it: nothing else follows the image data in an output, libpng
// having written every carried chunk before it.
void WriteFastImageData(std::FILE* file, const Image& image, const ImageProgress& progress) {
    const PngRows rows{image.pixels.data(), image.alpha.empty() ? nullptr : image.alpha.data(),
                       uint32_t(image.width), uint32_t(image.height)};
    DeflatePngRows(
        rows, std::max(1u, std::thread::hardware_concurrency()),
        [file](const uint8_t* bytes, size_t length) { WriteChunk(file, "IDAT", bytes, length); },
        [&](int64_t done) { ReportRows(progress, done, image.height); });
    WriteChunk(file, "IEND", nullptr, 0);
}

}  // namespace

void WritePng(std::FILE* file, const Image& image, PngCompression compression, const ImageProgress& progress) {
    PngFailure failure{};
    PngWriting writing;
    StartWriting(writing, failure);
    const bool withAlpha = !image.alpha.empty();
    std::vector<uint8_t> bgraRow(withAlpha && compression == PngCompression::Small ? size_t(image.width) * 4 : 0);
    std::vector<png_text> texts;
    if (setjmp(png_jmpbuf(writing.png)))
        throw HostError(std::string("cannot encode the PNG (") + failure.message + ")");
    png_init_io(writing.png, file);
    png_set_IHDR(writing.png, writing.info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    SetChunks(writing.png, writing.info, image.extras, texts);
    if (!WritePngInfo(writing.png, writing.info) ||
        (compression == PngCompression::Small &&
         !WritePngRows(writing.png, writing.info, &image, withAlpha ? bgraRow.data() : nullptr, &progress)))
        throw HostError(std::string("cannot encode the PNG (") + failure.message + ")");
    if (compression == PngCompression::Fast) WriteFastImageData(file, image, progress);
}
