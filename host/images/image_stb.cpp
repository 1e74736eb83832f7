// PNG and JPEG on the Windows build, through stb: Debian packages neither
// libpng nor libjpeg for mingw. The file is read whole at its real size;
// the declared size is checked against the budget before decoding.
// No chunks or markers are carried on this build.
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/images/image_codecs.h"

namespace {

// Gets the whole stream by reading until fread returns nothing. The size from the seek only
// reserves space, so a stream that cannot seek is still read, from where it stands.
std::vector<uint8_t> WholeStream(std::FILE* file) {
    std::vector<uint8_t> bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        if (size > 0) bytes.reserve(size_t(size));
    }
    uint8_t chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    return bytes;
}

// Owns the block stb allocated, so it is released on a throw as well as on return; a null block is
// harmless to free. A copy would free it twice.
struct StbPixels {
    stbi_uc* data;
    ~StbPixels() { stbi_image_free(data); }
};

// The order matters: signature, length and declared size are checked before stb decodes, so an
// oversized picture is refused before its pixels are allocated.
Image ReadWithStb(const ImageSource& source, const uint8_t* signature, size_t signatureLength,
                  const char* kind) {
    const std::vector<uint8_t> bytes = WholeStream(source.file);
    // The length is tested first, so memcmp never reads past a short or empty file.
    if (bytes.size() < signatureLength || std::memcmp(bytes.data(), signature, signatureLength) != 0)
        ImageFail(source.name, std::string("not a ") + kind + " image");
    // stb takes the length as an int, and 0x7FFFFFFF is the largest that the cast below keeps.
    if (bytes.size() > 0x7FFFFFFF) ImageFail(source.name, "a file of 2 GB or more");
    const int length = int(bytes.size());
    int width = 0, height = 0, channels = 0;
    // stb's failure reason can be left over from probing another format, so
    // only running out of memory is told apart.
    const std::string damaged = std::string("cannot decode the ") + kind + " (damaged or unsupported)";
    // Parses the header only; no pixels are decoded yet.
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels))
        ImageFail(source.name, damaged);
    Image image;
    // stb counts 1 for grey, 2 for grey with alpha, 3 for RGB and 4 for RGBA, so alpha comes with
    // the even counts.
    const bool withAlpha = channels == 2 || channels == 4;
    AllocateImage(image, width, height, withAlpha, source);
    if (stbi_is_16_bit_from_memory(bytes.data(), length))
        ImageNotice(source.name, "16-bit samples reduced to 8 bits");
    // The final 0 asks for the file's own channel count, which the loop below uses as its step.
    const StbPixels decoded{stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 0)};
    if (!decoded.data) {
        const char* reason = stbi_failure_reason();
        if (reason && std::strcmp(reason, "outofmem") == 0) throw ImageTooLarge(width, height);
        ImageFail(source.name, damaged);
    }
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        // With 2 channels, pixel 5 starts at byte 10: its grey goes to pixels 15, 16 and 17, and
        // byte 11 to alpha 5. With 4 it starts at byte 20, and blue comes from byte 22.
        const stbi_uc* pixel = decoded.data + i * size_t(channels);
        const bool grey = channels < 3;
        image.pixels[3 * i] = pixel[grey ? 0 : 2];
        image.pixels[3 * i + 1] = pixel[grey ? 0 : 1];
        image.pixels[3 * i + 2] = pixel[0];
        if (withAlpha) image.alpha[i] = pixel[channels - 1];
    }
    // stb decodes in a single call, so progress is reported once, as complete.
    ReportRows(source.options.progress, image.height, image.height);
    return image;
}

// Red, green, blue (and alpha when kept) interleaved, as the encoders take them.
std::vector<uint8_t> Interleave(const Image& image, bool withAlpha) {
    const size_t count = size_t(image.width) * size_t(image.height);
    const size_t channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> out(count * channels);
    for (size_t i = 0; i < count; ++i) {
        // With alpha, pixel 2 fills bytes 8 to 11 from pixels 8, 7 and 6 and alpha 2. Without it,
        // image.alpha is not touched and may be empty.
        uint8_t* pixel = &out[channels * i];
        pixel[0] = image.pixels[3 * i + 2];
        pixel[1] = image.pixels[3 * i + 1];
        pixel[2] = image.pixels[3 * i];
        if (withAlpha) pixel[3] = image.alpha[i];
    }
    return out;
}

// stb hands encoded bytes here in file order; the context is the FILE given to the write call.
void ToStream(void* context, void* data, int size) {
    std::fwrite(data, 1, size_t(size), static_cast<std::FILE*>(context));
}

}  // namespace

Image ReadPng(const ImageSource& source) {
    static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return ReadWithStb(source, kSignature, sizeof kSignature, "PNG");
}

Image ReadJpeg(const ImageSource& source) {
    static const uint8_t kSignature[] = {0xFF, 0xD8};
    return ReadWithStb(source, kSignature, sizeof kSignature, "JPEG");
}

void WritePng(std::FILE* file, const Image& image, const ImageProgress& progress) {
    const bool withAlpha = !image.alpha.empty();
    const std::vector<uint8_t> data = Interleave(image, withAlpha);
    const int channels = withAlpha ? 4 : 3;
    // The last argument is the distance between rows in bytes: 400 for 100 pixels with alpha, as
    // the rows are packed without padding.
    if (!stbi_write_png_to_func(ToStream, file, image.width, image.height, channels, data.data(),
                                image.width * channels))
        throw HostError("cannot encode the PNG");
    ReportRows(progress, image.height, image.height);
}

// JPEG holds no alpha, so any the image has is left out.
void WriteJpeg(std::FILE* file, const Image& image, const ImageProgress& progress) {
    const std::vector<uint8_t> data = Interleave(image, false);
    // 92 is the quality, on stb's scale of 1 to 100.
    if (!stbi_write_jpg_to_func(ToStream, file, image.width, image.height, 3, data.data(), 92))
        throw HostError("cannot encode the JPEG");
    ReportRows(progress, image.height, image.height);
}
