// PNG through libpng: rows decoded straight into the host's rows (blue first,
// grey and palettes expanded), ICC profile, physical resolution and text
// chunks kept for a PNG output. libpng writes an output up to its image
// data; that is deflated on a few cores as the rows come, unless the
// smallest file is asked for. libpng reports errors by longjmp, so each
// protected step keeps only plain values in its frame.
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

// The file libpng reads: its length, and where the data of the first chunk
// that runs past its end begins, as walking its chunks found (-1 when the
// file cannot be walked, a pipe, or when no chunk runs past it). libpng
// allocates the length that a chunk declares before it reads a byte of it:
// such a chunk ends the reading as soon as its header is read, as the
// file's end would after that allocation.
struct PngInput {
    std::FILE* file;
    long bytes;
    long cutChunkData;
    // The place in the file, followed while there is such a chunk.
    long at;
    // A text chunk after the first IDAT, which the output must then write
    // before its pixels; taken to be so when the file cannot be walked.
    bool textAfterPixels;
};

uint32_t Be32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// The chunks whose data libpng allocates at their declared length once it
// has read their header and found it sound (a length below 2^31, after
// IHDR); others it streams or refuses first, in words of its own.
bool AllocatedAsDeclared(const uint8_t* header, bool afterHeader) {
    if (!afterHeader || Be32(header) > 0x7FFFFFFF) return false;
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "eXIf"})
        if (std::memcmp(header + 4, type, 4) == 0) return true;
    return false;
}

// Walks the chunks from the stream's place to IEND and goes back there.
PngInput WalkChunks(std::FILE* file) {
    PngInput input{file, -1, -1, std::ftell(file), true};
    if (input.at < 0 || std::fseek(file, 0, SEEK_END) != 0) return input;
    input.bytes = std::ftell(file);
    input.textAfterPixels = false;
    bool afterHeader = false, afterPixels = false;
    for (long at = input.at; input.bytes - at >= 8 && std::fseek(file, at, SEEK_SET) == 0;) {
        uint8_t header[8];
        if (std::fread(header, 1, sizeof header, file) != sizeof header) break;
        const int64_t next = int64_t(at) + 12 + Be32(header);
        if (next > input.bytes && AllocatedAsDeclared(header, afterHeader)) input.cutChunkData = at + 8;
        afterPixels = afterPixels || std::memcmp(header + 4, "IDAT", 4) == 0;
        for (const char* type : {"tEXt", "zTXt", "iTXt"})
            if (afterPixels && std::memcmp(header + 4, type, 4) == 0) input.textAfterPixels = true;
        if (next > input.bytes || std::memcmp(header + 4, "IEND", 4) == 0) break;
        // libpng takes unknown chunks before IHDR, and allocates as declared
        // once it has one.
        afterHeader = afterHeader || std::memcmp(header + 4, "IHDR", 4) == 0;
        at = long(next);
    }
    std::clearerr(file);
    std::fseek(file, input.at, SEEK_SET);
    return input;
}

// Nothing in a file inflates to more than deflate's ratio of the whole
// file: libpng allocates no more for a text or a profile, which it
// allocates at the length the profile declares before inflating it.
constexpr png_alloc_size_t kInflateRatio = 1032;

// libpng's own reading says "Read Error" for a file that ends early; the
// Windows build, which finds that before its codec, says it alike.
void OnPngRead(png_structp png, png_bytep data, size_t length) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, input->file) != length)
        png_error(png, std::ferror(input->file) ? "the file cannot be read" : kPngEndsEarly);
    input->at += long(length);
    if (input->at == input->cutChunkData) png_error(png, kPngEndsEarly);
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

bool ReadPngHeader(png_structp png, png_infop info, PngInput* input, PngHeader* header) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, input, OnPngRead);
    if (input->bytes >= 0 && png_alloc_size_t(input->bytes) < png_get_chunk_malloc_max(png) / kInflateRatio)
        png_set_chunk_malloc_max(png, png_alloc_size_t(input->bytes) * kInflateRatio);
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

// One row of the decoded form (3 or 4 bytes a pixel), of a pass.
bool ReadPngRow(png_structp png, uint8_t* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_row(png, row, nullptr);
    return true;
}

// Every pass of an interlaced image over its rows, `stride` bytes apart.
bool ReadPngPasses(png_structp png, uint8_t* rows, size_t stride, png_uint_32 height, int passes) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, rows + y * stride, nullptr);
    return true;
}

// The chunks after the rows.
bool ReadPngEnd(png_structp png, png_infop end) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_end(png, end);
    return true;
}

// Whether libpng takes the profile to write: it reads some that it refuses
// to write, such as the known incorrect sRGB profiles. (Its name it checks
// only as it writes the chunk: see IsWrittenProfileName.)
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
    if (!IsWrittenProfileName(extras.iccName)) return false;
    PngFailure failure{};
    PngWriting writing;
    StartWriting(writing, failure);
    return SetsProfile(writing.png, writing.info, &extras);
}

// Whether libpng warned that the chunk of that type was damaged: it keeps
// a profile whose CRC fails, which the notice of the damage says was not
// carried.
bool FoundDamaged(png_structp png, std::string_view type) {
    const auto* failure = static_cast<const PngFailure*>(png_get_error_ptr(png));
    for (int i = 0; i < failure->damagedCount; ++i)
        if (type == failure->damaged[i]) return true;
    return false;
}

// Outputs are RGB: a profile for grey pixels has no place in them.
bool IsRgbProfile(const std::vector<uint8_t>& profile) {
    return profile.size() >= 20 && std::memcmp(&profile[16], "RGB ", 4) == 0;
}

// The profile kept, unless libpng would refuse it in an output: then left
// out with a note.
void KeepProfile(png_structp png, png_infop info, ImageExtras& extras, std::vector<std::string>& notes) {
    png_charp profileName = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (!png_get_iCCP(png, info, &profileName, &compression, &profile, &length) || FoundDamaged(png, "iCCP"))
        return;
    extras.iccName = profileName;
    extras.iccProfile.assign(profile, profile + length);
    if (!IsRgbProfile(extras.iccProfile) || WritesProfile(extras)) return;
    extras.iccName.clear();
    extras.iccProfile.clear();
    notes.push_back(kDamagedProfile);
}

// The chunks kept, and the notes of those left out, which are said once the
// rows are read.
void KeepChunks(png_structp png, png_infop info, ImageExtras& extras, std::vector<std::string>& notes) {
    KeepProfile(png, info, extras, notes);
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &x, &y, &unit)) extras.resolution = ImageResolution{uint8_t(unit), x, y};
    png_textp texts = nullptr;
    const int count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < count; ++i) {
        const png_text& text = texts[i];
        if (!IsCarriedKeyword(text.key)) {
            notes.push_back(DamagedKeywordNote(text.key));
            continue;
        }
        ImageText kept{text.compression, text.key, std::string(text.text ? text.text : "",
                       text.compression > 0 ? text.itxt_length : text.text_length), "", ""};
        if (text.lang) kept.language = text.lang;
        if (text.lang_key) kept.translatedKey = text.lang_key;
        extras.texts.push_back(std::move(kept));
    }
}

// Blue, green, red and alpha split into a row and its alpha.
void SplitAlpha(const uint8_t* bgra, size_t width, uint8_t* pixels, uint8_t* alpha) {
    for (size_t x = 0; x < width; ++x) {
        std::memcpy(pixels + 3 * x, bgra + 4 * x, 3);
        alpha[x] = bgra[4 * x + 3];
    }
}

// The read and info structures, destroyed however the reading ends.
struct PngReading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;
    ~PngReading() { png_destroy_read_struct(&png, &info, &end); }
};

}  // namespace

namespace {

// Rows decoded one by one, straight into the caller's row without alpha;
// an interlaced image, whose passes revisit every row, is decoded whole
// first.
struct PngReader : FormatRowReader {
    std::string name;
    PngFailure failure{};
    PngMemory memory;
    // What libpng reads through, for as long as it reads.
    PngInput input{};
    PngReading reading;
    PngHeader header{};
    size_t width = 0;
    // One row of four bytes a pixel, or every row of an interlaced image.
    std::vector<uint8_t> decoded;
    size_t next = 0;
    std::vector<std::string> infoNotes;

    [[noreturn]] void Fail() { ImageFail(name, std::string("cannot decode the PNG (") + failure.message + ")"); }

    void ReadRow(uint8_t* pixels, uint8_t* alpha) override {
        const size_t bytes = header.alpha ? 4 : 3;
        uint8_t* row = header.passes > 1 ? &decoded[next * width * bytes] : header.alpha ? decoded.data() : pixels;
        if (header.passes == 1 && !ReadPngRow(reading.png, row)) Fail();
        if (header.alpha) SplitAlpha(row, width, pixels, alpha);
        else if (row != pixels) std::memcpy(pixels, row, width * 3);
        ++next;
    }

    // The notes in the order of the whole file: chunks that libpng dropped
    // as it read, then what its writer would refuse.
    void Finish(ImageExtras& extras) override {
        memory.readingChunks = true;
        if (!ReadPngEnd(reading.png, reading.end)) Fail();
        std::vector<std::string> endNotes;
        KeepChunks(reading.png, reading.end, extras, endNotes);
        for (int i = 0; i < failure.damagedCount; ++i) ImageNotice(name, DamagedChunkNote(failure.damaged[i]));
        for (const std::string& note : infoNotes) ImageNotice(name, note);
        for (const std::string& note : endNotes) ImageNotice(name, note);
    }
};

}  // namespace

OpenedRows OpenPngRows(const ImageSource& source) {
    char signature[kPngSignatureLength] = {};
    if (std::fread(signature, 1, kPngSignatureLength, source.file) != kPngSignatureLength ||
        std::memcmp(signature, kPngSignature, kPngSignatureLength) != 0)
        ImageFail(source.name, "not a PNG image");
    auto png = std::make_unique<PngReader>();
    png->name = source.name;
    PngReading& reading = png->reading;
    reading.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &png->failure, OnPngError, OnPngWarning,
                                           &png->memory, OnPngAllocate, OnPngFree);
    if (!reading.png) throw std::bad_alloc();
    reading.info = png_create_info_struct(reading.png);
    reading.end = png_create_info_struct(reading.png);
    if (!reading.info || !reading.end) throw std::bad_alloc();
    png_set_sig_bytes(reading.png, int(kPngSignatureLength));

    PngHeader& header = png->header;
    png->input = WalkChunks(source.file);
    if (!ReadPngHeader(reading.png, reading.info, &png->input, &header)) png->Fail();
    CheckDeclaredSize(header.width, header.height, source, kPngMaxSide);
    png->memory.readingChunks = false;
    if (!StartPngRows(reading.png, reading.info, &header)) png->Fail();
    if (header.bitDepth == 16) ImageNotice(source.name, kReducedSamples);

    OpenedRows opened;
    opened.layout.width = int32_t(header.width);
    opened.layout.height = int32_t(header.height);
    opened.layout.alpha = header.alpha;
    opened.layout.extrasFollow = png->input.textAfterPixels;
    KeepChunks(reading.png, reading.info, opened.layout.extras, png->infoNotes);
    png->width = header.width;
    const size_t bytes = header.alpha ? 4 : 3;
    const size_t rows = header.passes > 1 ? size_t(header.height) : header.alpha ? 1 : 0;
    try {
        png->decoded.resize(rows * png->width * bytes);
    } catch (const std::bad_alloc&) {
        throw ImageTooLarge(header.width, header.height);
    }
    if (header.passes > 1 &&
        !ReadPngPasses(reading.png, png->decoded.data(), png->width * bytes, header.height, header.passes))
        png->Fail();
    opened.reader = std::move(png);
    return opened;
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

// libpng's own rows, blue first, for the smallest file.
bool StartLibpngRows(png_structp png) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_bgr(png);
    return true;
}

bool WritePngRow(png_structp png, const uint8_t* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_row(png, const_cast<png_bytep>(row));
    return true;
}

bool WritePngEnd(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    return true;
}

// Rows handed to libpng as they come, with alpha through one BGRA row.
struct PngWriter : FormatRowWriter {
    PngFailure failure{};
    PngWriting writing;
    std::vector<png_text> texts;
    std::vector<uint8_t> bgraRow;
    size_t width = 0;

    [[noreturn]] void Fail() { throw HostError(std::string("cannot encode the PNG (") + failure.message + ")"); }

    void WriteRow(int32_t, const uint8_t* pixels, const uint8_t* alpha) override {
        const uint8_t* row = pixels;
        if (alpha) {
            for (size_t x = 0; x < width; ++x) {
                std::memcpy(&bgraRow[4 * x], pixels + 3 * x, 3);
                bgraRow[4 * x + 3] = alpha[x];
            }
            row = bgraRow.data();
        }
        if (!WritePngRow(writing.png, row)) Fail();
    }

    void Finish() override {
        if (!WritePngEnd(writing.png, writing.info)) Fail();
    }
};

// The header and the chunks before the rows.
bool SetPngHeader(png_structp png, png_infop info, std::FILE* file, const ImageLayout* layout,
                  std::vector<png_text>* texts) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(layout->width), png_uint_32(layout->height), 8,
                 layout->alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    SetChunks(png, info, layout->extras, *texts);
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

// The image data deflated on a few cores as the rows come, a stretch to an
// IDAT chunk, and IEND after it: nothing else follows the image data in an
// output, libpng having written every carried chunk before it.
struct FastPngWriter : FormatRowWriter {
    std::FILE* file;
    PngRowDeflater deflater;

    FastPngWriter(std::FILE* out, const ImageLayout& layout)
        : file(out),
          deflater(StartPngDeflation(
              uint32_t(layout.width), uint32_t(layout.height), layout.alpha,
              std::max(1u, std::min(kPngDeflateThreads, std::thread::hardware_concurrency())),
              [out](const uint8_t* bytes, size_t length) { WriteChunk(out, "IDAT", bytes, length); },
              [](int64_t) {})) {}

    void WriteRow(int32_t, const uint8_t* pixels, const uint8_t* alpha) override {
        DeflatePngRow(deflater, pixels, alpha);
    }

    void Finish() override {
        FinishPngDeflation(deflater);
        WriteChunk(file, "IEND", nullptr, 0);
    }
};

}  // namespace

std::unique_ptr<FormatRowWriter> CreatePngRows(std::FILE* file, const ImageLayout& layout,
                                               PngCompression compression) {
    auto png = std::make_unique<PngWriter>();
    StartWriting(png->writing, png->failure);
    png->width = size_t(layout.width);
    if (!SetPngHeader(png->writing.png, png->writing.info, file, &layout, &png->texts) ||
        !WritePngInfo(png->writing.png, png->writing.info))
        png->Fail();
    if (compression == PngCompression::Fast) return std::make_unique<FastPngWriter>(file, layout);
    if (layout.alpha) png->bgraRow.resize(png->width * 4);
    if (!StartLibpngRows(png->writing.png)) png->Fail();
    return png;
}
