/*
 * Moves images between streams and memory a row at a time, and leaves the bytes of each format to
 * a reader or writer object picked by a switch on the format. Opening gives a reader with its
 * layout; then comes one call per row and a finishing call, and writing follows the same three
 * steps. The whole-image functions are loops over these calls, and the functions that take a path
 * settle the format from its extension before they open anything. Errors of a stream are collected
 * on the way and checked again at the finish.
 */
#include "host/images/image_file.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include "host/file_names.h"
#include "host/files/system_calls.h"
#include "host/files/whole_file.h"
#include "host/host_error.h"
#include "host/host_message.h"
#include "host/images/image_codecs.h"
#include "host/lower_case.h"

namespace fs = std::filesystem;

namespace {

struct FormatName {
    ImageFormat format;
    // Lower case with its dot, because lookups lower only the text they compare with it.
    const char* extension;
};

// The extensions each format answers to; the first is the one written.
const FormatName kFormatNames[] = {{ImageFormat::Png, ".png"}, {ImageFormat::Jpeg, ".jpg"},
                                   {ImageFormat::Jpeg, ".jpeg"}, {ImageFormat::Bmp, ".bmp"},
                                   {ImageFormat::Ppm, ".ppm"}};

// Expects the dot: ".JPG" is lowered and gives Jpeg, while "jpg" or an empty string matches no row
// and gives nothing, so that each caller words its own error.
std::optional<ImageFormat> FormatOfExtension(const std::string& extension) {
    for (const FormatName& entry : kFormatNames)
        if (LowerCase(extension) == entry.extension) return entry.format;
    return std::nullopt;
}

}  // namespace

ImageFormat ImageFormatOf(const fs::path& path) {
    // A file called just ".png" has no extension for std::filesystem, so it is refused like a path
    // without one.
    if (const auto format = FormatOfExtension(NameOf(path.extension()))) return *format;
    throw HostError(NameOf(path) + ": unsupported image type (use .png, .jpg, .bmp or .ppm)");
}

ImageFormat ImageFormatNamed(const std::string& name) {
    // The dot makes a bare name fit the table: "Png" is looked up as ".Png" and found, but ".png"
    // becomes "..png" and is refused.
    if (const auto format = FormatOfExtension("." + name)) return *format;
    throw HostError("unknown image format " + name + " (use png, jpg, bmp or ppm)");
}

const char* ImageExtension(ImageFormat format) {
    for (const FormatName& entry : kFormatNames)
        if (entry.format == format) return entry.extension;
    return "";
}

// Defaulted here because the header only forward-declares the format types, and destroying a
// unique_ptr needs the complete type.
ImageRowReader::ImageRowReader() = default;
ImageRowReader::ImageRowReader(ImageRowReader&&) noexcept = default;
ImageRowReader::~ImageRowReader() = default;
ImageRowWriter::ImageRowWriter() = default;
ImageRowWriter::ImageRowWriter(ImageRowWriter&&) noexcept = default;
ImageRowWriter::~ImageRowWriter() = default;

ImageRowReader OpenImageRows(std::FILE* file, ImageFormat format, const std::string& name,
                             const ImageReadOptions& options) {
    const ImageSource source{file, name, options};
    // Notices a former reading held, which failed, are dropped.
    TakeImageNotices();
    OpenedRows opened;
    switch (format) {
        case ImageFormat::Png: opened = OpenPngRows(source); break;
        case ImageFormat::Jpeg: opened = OpenJpegRows(source); break;
        case ImageFormat::Bmp: opened = OpenBmpRows(source); break;
        case ImageFormat::Ppm: opened = OpenPpmRows(source); break;
    }
    ImageRowReader reader;
    reader.layout = std::move(opened.layout);
    // Set after the move, which replaces the whole layout. Writers compare it with their own
    // format to decide whether the extras may be carried over.
    reader.layout.extras.from = format;
    reader.format = std::move(opened.reader);
    // Borrowed: the reader never closes the stream, so it must stay open until the rows are
    // finished.
    reader.file = file;
    reader.name = name;
    return reader;
}

void ReadImageRow(ImageRowReader& reader, uint8_t* pixels, uint8_t* alpha) {
    reader.format->ReadRow(pixels, alpha);
    ++reader.rowsRead;
}

void FinishImageRows(ImageRowReader& reader, ImageExtras& extras) {
    reader.format->Finish(extras);
    // The stream's error flag stays set, so a failed read that a decoder took for the end of the
    // file still surfaces here, before any notice is printed.
    if (std::ferror(reader.file)) ImageFail(reader.name, "cannot read");
    for (const std::string& notice : TakeImageNotices()) PrintHostMessage(notice);
}

Image ReadWholeImage(ImageRowReader& reader, const ImageReadOptions& options) {
    Image image;
    const ImageLayout& layout = reader.layout;
    const ImageSource source{reader.file, reader.name, options};
    AllocateImage(image, layout.width, layout.height, layout.alpha, source);
    image.extras = layout.extras;
    // Widened so that row offsets are not computed in 32-bit int: the last row of a 30000 x 30000
    // picture starts near byte 2.7 billion, past int's limit.
    const size_t width = size_t(layout.width);
    for (size_t y = 0; y < size_t(layout.height); ++y) {
        ReadImageRow(reader, &image.pixels[y * width * 3], layout.alpha ? &image.alpha[y * width] : nullptr);
        ReportRows(options.progress, int64_t(y) + 1, layout.height);
    }
    FinishImageRows(reader, image.extras);
    return image;
}

Image ReadImageFrom(std::FILE* file, ImageFormat format, const std::string& name,
                    const ImageReadOptions& options) {
    ImageRowReader reader = OpenImageRows(file, format, name, options);
    return ReadWholeImage(reader, options);
}

namespace {

// A writer's failure as "NAME: reason", memory that runs out as the image
// being too large.
template <typename Step>
void Writing(const std::string& name, int64_t width, int64_t height, const Step& step) {
    try {
        step();
    } catch (const std::bad_alloc&) {
        throw ImageTooLarge(width, height);
    } catch (const HostError& error) {
        // Format writers throw the bare reason, such as "cannot encode the JPEG (...)", and the
        // name is put in front here. A step that named the file itself would show it twice.
        throw HostError(name + ": " + error.what());
    }
}

}  // namespace

ImageRowWriter CreateImageRows(std::FILE* file, ImageFormat format, const ImageLayout& layout,
                               const std::string& name, const ImageWriteOptions& options, bool topFirst) {
    ImageRowWriter writer;
    writer.file = file;
    writer.name = name;
    writer.width = layout.width;
    writer.height = layout.height;
    // Settled before the format's writer is created, since the BMP writer is given it; callers
    // must then hand over the rows in this order.
    writer.bottomUp = format == ImageFormat::Bmp && !topFirst;
    Writing(name, layout.width, layout.height, [&] {
        switch (format) {
            case ImageFormat::Png: writer.format = CreatePngRows(file, layout, options.pngCompression); break;
            case ImageFormat::Jpeg: writer.format = CreateJpegRows(file, layout, options.jpegQuality); break;
            case ImageFormat::Bmp: writer.format = CreateBmpRows(file, layout, writer.bottomUp); break;
            case ImageFormat::Ppm: writer.format = CreatePpmRows(file, layout); break;
        }
    });
    return writer;
}

void WriteImageRow(ImageRowWriter& writer, int32_t row, const uint8_t* pixels, const uint8_t* alpha) {
    // Cleared so that a value found after the row comes from this call and not from earlier work.
    errno = 0;
    Writing(writer.name, writer.width, writer.height, [&] { writer.format->WriteRow(row, pixels, alpha); });
    // Only noted here; FinishImageRows throws. The error flag stays set for later rows, so the
    // first nonzero errno is kept and not overwritten.
    if (!writer.writeError && std::ferror(writer.file)) writer.writeError = errno;
    // The disk writes what is done while the rest is filtered: the flush
    // before the rename then waits for the last stretch alone.
    constexpr size_t kWriteStretch = size_t(8) << 20;
    // Counts raw pixel bytes, not encoded ones: at 1920 pixels without alpha a row adds 5760, so
    // the 8388608 of a stretch are reached at row 1457.
    writer.bytesSinceWriting += size_t(writer.width) * (alpha ? 4 : 3);
    if (writer.bytesSinceWriting >= kWriteStretch) {
        StartWritingToDisk(writer.file);
        writer.bytesSinceWriting = 0;
    }
}

void FinishImageRows(ImageRowWriter& writer) {
    errno = 0;
    Writing(writer.name, writer.width, writer.height, [&] { writer.format->Finish(); });
    // Flushing pushes out buffered bytes, so a full disk can show only now; ferror also brings
    // back failures of earlier rows.
    const bool flushed = std::fflush(writer.file) == 0 && !std::ferror(writer.file);
    // The error noted at a row wins, as errno was cleared since. If both are 0, the message goes
    // without a reason.
    const int error = writer.writeError ? writer.writeError : errno;
    if (!flushed)
        throw HostError(writer.name + ": cannot write" +
                        (error ? " (" + std::string(std::strerror(error)) + ")" : std::string()));
}

std::FILE* OpenImageFile(const fs::path& path) {
    std::error_code error;
    // Checked first because some systems let a folder be opened and fail only on reading. With the
    // error_code form a failed query counts as no folder and does not throw, so a missing path
    // goes on to the open below.
    if (fs::is_directory(path, error)) throw HostError(NameOf(path) + ": is a folder, not an image");
    std::FILE* file = OpenFileToRead(path);
    if (!file)
        throw HostError(NameOf(path) + (fs::exists(path, error) ? ": cannot open" : ": no such file"));
    return file;
}

Image ReadImage(const fs::path& path, const ImageReadOptions& options) {
    const ImageFormat format = ImageFormatOf(path);
    // Outlives the row reader inside ReadImageFrom, which still uses the stream.
    const ClosedFile file{OpenImageFile(path)};
    return ReadImageFrom(file.file, format, NameOf(path), options);
}

void WriteImageTo(std::FILE* file, const Image& image, ImageFormat format, const std::string& name,
                  const ImageWriteOptions& options) {
    const ImageLayout layout{image.width, image.height, !image.alpha.empty(), image.extras};
    ImageRowWriter writer = CreateImageRows(file, format, layout, name, options, false);
    const size_t width = size_t(image.width);
    for (int32_t done = 0; done < image.height; ++done) {
        // For three rows written bottom up, done = 0, 1, 2 gives y = 2, 1, 0. The same y picks the
        // pixels and tells the writer which row it gets, while progress counts done and so always
        // rises.
        const size_t y = size_t(writer.bottomUp ? image.height - 1 - done : done);
        WriteImageRow(writer, int32_t(y), &image.pixels[y * width * 3],
                      layout.alpha ? &image.alpha[y * width] : nullptr);
        ReportRows(options.progress, int64_t(done) + 1, image.height);
    }
    FinishImageRows(writer);
}

void WriteImage(const Image& image, const fs::path& path, const ImageWriteOptions& options) {
    // Comes before the new file is made, so an unsupported extension throws without touching the
    // disk.
    const ImageFormat format = ImageFormatOf(path);
    WriteThroughNewFile(path, "cannot write", [&](std::FILE* file) {
        WriteImageTo(file, image, format, NameOf(path), options);
    });
}
