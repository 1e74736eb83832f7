// What the readers and writers of each format share, and each format's pair.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/images/image_file.h"

struct HostError;
// "image too large for memory: W × H".
HostError ImageTooLarge(int64_t width, int64_t height);

// The file being read and what the reading may take.
struct ImageSource {
    std::FILE* file;
    const std::string& name;
    const ImageReadOptions& options;
};

// Throws HostError "NAME: reason", with any control byte of the reason
// (a chunk name from a damaged file) shown as \xNN.
[[noreturn]] void ImageFail(const std::string& name, const std::string& reason);

// "ormel-host: NAME: note" on standard error, control bytes shown as in
// ImageFail, once the file has been read; the reading goes on.
void ImageNotice(const std::string& name, const std::string& note);

// The notices held since the last call, each "NAME: note": ReadImageFrom
// prints them when the file has been read, and a refused file gets its
// refusal alone.
std::vector<std::string> TakeImageNotices();

// The fewest pixels a row weighs against the budget: about the bytes the
// host keeps for each row beyond its pixels.
constexpr int64_t kLeastRowPixels = 3;

// Refuses an empty image, a side beyond 2^31 - 1, an image beyond the pixel
// budget (each row weighed as at least kLeastRowPixels), or a side beyond the
// format's `largestSide`.
void CheckDeclaredSize(int64_t width, int64_t height, const ImageSource& source,
                       int64_t largestSide = INT32_MAX);



// What both builds' readers and writers of a format say alike.
inline constexpr char kPngSignature[] = "\x89PNG\r\n\x1A\n";
constexpr size_t kPngSignatureLength = sizeof kPngSignature - 1;
inline constexpr char kReducedSamples[] = "16-bit samples reduced to 8 bits";
// A PNG cut short: the decoder's reason when the file ends before IEND.
inline constexpr char kPngEndsEarly[] = "the file ends before IEND";
inline constexpr char kCmykJpeg[] = "a CMYK JPEG (only grey and colour ones are read)";
// A PNG's profile that libpng refuses to write, though it reads it.
inline constexpr char kDamagedProfile[] = "its colour profile is damaged and was not carried";

// Whether a PNG text's keyword goes out as it came in: 1 to 79 printable
// Latin-1 bytes, no space at either end nor two in a row. libpng repairs
// other keywords as it writes them and refuses an empty one; both builds
// leave them out instead, saying so.
bool IsCarriedKeyword(std::string_view keyword);

// Whether libpng writes a profile of that name: its writer drops the bytes
// outside 33..126 and 161..255 and refuses a name left with none.
bool IsWrittenProfileName(std::string_view name);
std::string DamagedKeywordNote(std::string_view keyword);

// The PNG chunks carried to a PNG output: profile, resolution and texts.
bool IsCarriedPngChunk(std::string_view type);
// The note for a carried chunk that libpng drops as damaged.
std::string DamagedChunkNote(std::string_view type);

// The largest side of a PNG read (the Windows codec's limit, and libpng's
// when it writes one), held by both builds.
constexpr int64_t kPngMaxSide = 1000000;

// The largest side of a JPEG (libjpeg's limit, held on Windows too).
constexpr int32_t kJpegMaxSide = 65500;

// Throws HostError when the image has a side beyond kJpegMaxSide.
void CheckJpegSides(const ImageLayout& layout);

// The rows that PPM and BMP read and write at a time: about a megabyte of
// the file, big reads and writes still in cache for the copy to or from a
// row, and no more rows than the image has, so that a small image's
// buffers stay the size of its pixels.
inline int64_t RowsPerBlock(size_t rowBytes, int64_t height) {
    constexpr size_t kBlockBytes = size_t(1) << 20;
    return std::min<int64_t>(std::max<int64_t>(1, int64_t(kBlockBytes / rowBytes)), height);
}

// A format's reader once its header has been read: rows top first, each
// once, then the rest of the file.
struct FormatRowReader {
    virtual ~FormatRowReader() = default;
    virtual void ReadRow(uint8_t* pixels, uint8_t* alpha) = 0;
    virtual void Finish(ImageExtras&) {}
};

// A format's writer once its header is written: rows top first, or a BMP's
// bottom first when it was made so.
struct FormatRowWriter {
    virtual ~FormatRowWriter() = default;
    virtual void WriteRow(int32_t row, const uint8_t* pixels, const uint8_t* alpha) = 0;
    virtual void Finish() {}
};

// Sizes the image's rows (and alpha) for width x height, refusing what
// CheckDeclaredSize refuses or an image beyond the host's address space,
// before anything is allocated.
void AllocateImage(Image& image, int64_t width, int64_t height, bool withAlpha,
                   const ImageSource& source, int64_t largestSide = INT32_MAX);

// Rows done so far, when progress is wanted.
inline void ReportRows(const ImageProgress& progress, int64_t done, int64_t total) {
    if (progress) progress(done, total);
}

// A format's reader opened on its header, with the layout read from it.
struct OpenedRows {
    ImageLayout layout;
    std::unique_ptr<FormatRowReader> reader;
};

// Readers throw HostError "NAME: reason"; writers throw HostError with the
// reason alone, and the caller names the file.
OpenedRows OpenPpmRows(const ImageSource& source);
std::unique_ptr<FormatRowWriter> CreatePpmRows(std::FILE* file, const ImageLayout& layout);

OpenedRows OpenBmpRows(const ImageSource& source);
// Rows come bottom row first with `bottomFirst`, else top first and the
// stream must seek.
std::unique_ptr<FormatRowWriter> CreateBmpRows(std::FILE* file, const ImageLayout& layout, bool bottomFirst);

// Through libpng and libjpeg natively, the Windows Imaging Component on
// Windows.
OpenedRows OpenPngRows(const ImageSource& source);
std::unique_ptr<FormatRowWriter> CreatePngRows(std::FILE* file, const ImageLayout& layout,
                                               PngCompression compression);

OpenedRows OpenJpegRows(const ImageSource& source);
// `quality` 1 to 100.
std::unique_ptr<FormatRowWriter> CreateJpegRows(std::FILE* file, const ImageLayout& layout, int quality);

// Red and blue swapped from `in` to `out`, `count` pixels; the two do not
// overlap. One 16-byte shuffle a step where the processor has SSSE3.
void SwapRedAndBlue(const uint8_t* in, uint8_t* out, size_t count);
