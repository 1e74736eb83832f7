// Each image reader of the host on any bytes, under a small pixel budget: a
// file is refused with one HostError line or read to an image whose buffers
// match its size, and what is read is written back out and, where the
// format keeps every byte, read again to the same pixels. No reading holds
// more heap at once than its pixels (weighed as the budget weighs them) at
// kHeldPerPixel bytes each, kHeldBeyondPixels besides, and what the file's
// format holds beside its rows (HeldBound); a reading refused, no more than
// one of an image of the whole budget may.
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "host/host_error.h"
#include "host/images/image_codecs.h"
#include "host/images/image_file.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

constexpr ImageFormat kFormats[] = {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Bmp,
                                    ImageFormat::Ppm};
constexpr int64_t kBudget = 1 << 18;
// The image's rows, its alpha, and a PNG's rows of four bytes when they are
// interlaced.
constexpr int64_t kHeldPerPixel = 8;
constexpr int64_t kHeldBeyondPixels = int64_t(1) << 20;
// A PNG's chunks beyond its pixels: each as long as the file allows, and its
// inflated texts, which deflate's ratio (at most 1032 to 1) bounds, held by
// libpng and kept as the image's.
constexpr int64_t kInflateRatio = 1032;
// libpng's largest inflated text (PNG_USER_CHUNK_MALLOC_MAX).
constexpr int64_t kLargestText = 8000000;

// ASan's quarantine of freed blocks (256 MB), its own tables and libFuzzer's
// corpus, with room to spare.
constexpr int kRssLimitMb = 1024;

struct JpegJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr common) { std::longjmp(reinterpret_cast<JpegJump*>(common->err)->jump, 1); }

void Quiet(j_common_ptr, int) {}

// What libjpeg holds beside the image's rows: a strip of each component's
// samples, at most three MCU rows of a whole (padded) row each (the rows
// being worked, and above and below them for smooth upsampling); and when
// it gathers every scan before any row comes out (a progressive JPEG, or a
// component a scan), every component's coefficients, 64 of 2 bytes a block,
// the blocks padded to whole MCUs. 0 for a file whose header cannot be read.
int64_t JpegHeld(jpeg_decompress_struct* jpeg, JpegJump* errors, const std::string* bytes) {
    if (setjmp(errors->jump)) return 0;
    jpeg_mem_src(jpeg, reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size());
    jpeg_read_header(jpeg, TRUE);
    const bool gathered = jpeg->progressive_mode || jpeg->comps_in_scan < jpeg->num_components;
    const auto padded = [](int64_t blocks, int64_t factor) { return (blocks + factor - 1) / factor * factor; };
    int64_t held = 0;
    for (int i = 0; i < jpeg->num_components; ++i) {
        const jpeg_component_info& component = jpeg->comp_info[i];
        const int64_t across = padded(component.width_in_blocks, component.h_samp_factor);
        held += across * DCTSIZE * 3 * jpeg->max_v_samp_factor * DCTSIZE;
        if (gathered)
            held += across * padded(component.height_in_blocks, component.v_samp_factor) * DCTSIZE2 * 2;
    }
    return held;
}

int64_t JpegHeld(const std::string& bytes) {
    JpegJump errors{};
    jpeg_decompress_struct jpeg{};
    jpeg.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = Quiet;
    jpeg_create_decompress(&jpeg);
    const int64_t held = JpegHeld(&jpeg, &errors, &bytes);
    jpeg_destroy_decompress(&jpeg);
    return held;
}

// Pixels as the host's check weighs them.
int64_t Weighed(int64_t width, int64_t height) { return std::max(width, kLeastRowPixels) * height; }

// What a reading of `file` in `format` may hold for an image of that many
// weighed pixels.
int64_t HeldBound(int64_t weighedPixels, ImageFormat format, const std::string& file) {
    int64_t beside = 0;
    if (format == ImageFormat::Png) beside = int64_t(file.size()) * (1 + 2 * kInflateRatio);
    if (format == ImageFormat::Jpeg) beside = JpegHeld(file);
    return weighedPixels * kHeldPerPixel + kHeldBeyondPixels + beside;
}

// The heap held: every block allocated and not yet freed, and the most held
// at once since a HeldMeasure began.
std::atomic<int64_t> gHeld{0};
std::atomic<int64_t> gMostHeld{0};

void OnAllocate(const volatile void*, size_t size) {
    const int64_t held = gHeld.fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size);
    int64_t most = gMostHeld.load(std::memory_order_relaxed);
    while (held > most && !gMostHeld.compare_exchange_weak(most, held, std::memory_order_relaxed)) {
    }
}

void OnFree(const volatile void* block) {
    if (block)
        gHeld.fetch_sub(int64_t(__sanitizer_get_allocated_size(const_cast<const void*>(block))),
                        std::memory_order_relaxed);
}

// The most heap held beyond what was held when it began.
struct HeldMeasure {
    int64_t start = gHeld.load(std::memory_order_relaxed);
    HeldMeasure() { gMostHeld.store(start, std::memory_order_relaxed); }
    int64_t Most() const { return gMostHeld.load(std::memory_order_relaxed) - start; }
};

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

// libFuzzer's limits fitted to the budget: no block as large as a whole
// reading may hold, and the process within what the sanitizers themselves
// take. They go before the command line's own flags, which win.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree);
    static std::string mallocLimit =
        "-malloc_limit_mb=" +
        std::to_string((kBudget * kHeldPerPixel + kHeldBeyondPixels + kLargestText) / (1 << 20) + 1);
    static std::string rssLimit = "-rss_limit_mb=" + std::to_string(kRssLimitMb);
    static std::vector<char*> arguments(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, {mallocLimit.data(), rssLimit.data()});
    arguments.push_back(nullptr);
    *argc = int(arguments.size()) - 1;
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input{data, size};
    const ImageFormat format = kFormats[input.Byte() % 4];
    const std::vector<uint8_t> rest = input.Bytes(size);
    if (rest.empty()) return 0;  // fmemopen refuses an empty buffer
    const std::string bytes(rest.begin(), rest.end());
    Image image;
    const HeldMeasure held;
    try {
        image = ReadBytes(bytes, format, "in");
    } catch (const HostError& error) {
        const std::string line = error.what();
        Require(line.rfind("in: ", 0) == 0 && line.find('\n') == std::string::npos,
                "a refusal that is not one line naming the file");
        const int64_t most = held.Most();
        Require(most <= HeldBound(kBudget, format, bytes),
                "a refused file that held more than the budget allows");
        return 0;
    }
    const int64_t most = held.Most();
    Require(most <= HeldBound(Weighed(image.width, image.height), format, bytes),
            "a reading that held more than its pixels allow");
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
