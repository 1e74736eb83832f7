// Each image reader of the host on any bytes, under a small pixel budget: a
// file is refused with one HostError line or read to an image whose buffers
// match its size, and what is read is written back out and, where the
// format keeps every byte, read again to the same pixels.
#include <cstdio>
#include <string>

#include "host/host_error.h"
#include "host/images/image_file.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

constexpr ImageFormat kFormats[] = {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Bmp,
                                    ImageFormat::Ppm};
constexpr int64_t kBudget = 1 << 18;

// The bytes the image goes out as, in that format.
std::string Written(const Image& image, ImageFormat format) {
    char* bytes = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&bytes, &length);
    Require(out != nullptr, "no memory stream");
    WriteImageTo(out, image, format, "out");
    std::fclose(out);
    std::string written(bytes, length);
    std::free(bytes);
    return written;
}

Image ReadBytes(const std::string& bytes, ImageFormat format, const char* name) {
    std::FILE* in = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    Require(in != nullptr, "no memory stream");
    ImageReadOptions options;
    options.maxPixels = kBudget;
    try {
        Image image = ReadImageFrom(in, format, name, options);
        std::fclose(in);
        return image;
    } catch (...) {
        std::fclose(in);
        throw;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input{data, size};
    const ImageFormat format = kFormats[input.Byte() % 4];
    const std::vector<uint8_t> rest = input.Bytes(size);
    if (rest.empty()) return 0;  // fmemopen refuses an empty buffer
    const std::string bytes(rest.begin(), rest.end());
    Image image;
    try {
        image = ReadBytes(bytes, format, "in");
    } catch (const HostError& error) {
        const std::string line = error.what();
        Require(line.rfind("in: ", 0) == 0 && line.find('\n') == std::string::npos,
                "a refusal that is not one line naming the file");
        return 0;
    }
    Require(image.width > 0 && image.height > 0, "an empty image read");
    Require(int64_t(image.width) * image.height <= kBudget, "an image over the budget read");
    Require(image.pixels.size() == size_t(image.width) * size_t(image.height) * 3,
            "pixels that do not fill the image");
    Require(image.alpha.empty() || image.alpha.size() == size_t(image.width) * size_t(image.height),
            "alpha that does not fill the image");
    for (const ImageFormat out : kFormats) {
        const std::string written = Written(image, out);
        if (out == ImageFormat::Jpeg) continue;  // lossy
        const Image again = ReadBytes(written, out, "again");
        Require(again.width == image.width && again.height == image.height, "another size read back");
        Require(again.pixels == image.pixels, "other pixels read back");
    }
    return 0;
}
