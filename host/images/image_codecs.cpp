/*
 * Gives the image readers and writers their common refusals, notes, size checks and pixel-order
 * swap. A size read from a header goes through CheckDeclaredSize, which AllocateImage calls before
 * it reserves memory, so a refused image costs no pixel buffer. Failures leave as a thrown
 * HostError, while milder findings gather in one list shared by the whole process until
 * TakeImageNotices empties it. The red and blue swap picks its form from the processor at its
 * first call and keeps it.
 */
#include "host/images/image_codecs.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "host/files/system_calls.h"
#include "host/host_error.h"

#if defined(__i386__) || defined(__x86_64__)
#include <tmmintrin.h>
#endif

HostError ImageTooLarge(int64_t width, int64_t height) {
    return HostError("image too large for memory: " + std::to_string(width) + " \u00D7 " +
                     std::to_string(height));
}

namespace {

// The notes of the reading under way.
std::vector<std::string> HeldNotices;

}  // namespace

void ImageFail(const std::string& name, const std::string& reason) {
    throw HostError(name + ": " + ControlBytesShown(reason));
}

void ImageNotice(const std::string& name, const std::string& note) {
    HeldNotices.push_back(name + ": " + ControlBytesShown(note));
}

// The exchange leaves an empty list behind, so a note is handed out once and the next reading
// starts with none.
std::vector<std::string> TakeImageNotices() { return std::exchange(HeldNotices, {}); }

bool IsCarriedKeyword(std::string_view keyword) {
    // The empty test comes first because front() and back() need a byte to look at.
    if (keyword.empty() || keyword.size() > 79 || keyword.front() == ' ' || keyword.back() == ' ') return false;
    for (size_t i = 0; i < keyword.size(); ++i) {
        const auto byte = uint8_t(keyword[i]);
        // Refuses 0x7F to 0xA0 as well as the low control bytes, so the no-break space (0xA0)
        // fails too.
        if (byte < 0x20 || (byte > 0x7E && byte < 0xA1)) return false;
        // Reading i + 1 stays inside the keyword: the last byte is known not to be a space, so a
        // space always has a byte after it.
        if (byte == ' ' && keyword[i + 1] == ' ') return false;
    }
    return true;
}

bool IsWrittenProfileName(std::string_view name) {
    for (const char c : name) {
        const auto byte = uint8_t(c);
        // One byte that survives is enough. A space (32) does not count, so a name made only of
        // spaces gives false, as an empty one does.
        if ((byte > 32 && byte <= 126) || byte >= 161) return true;
    }
    return false;
}

bool IsCarriedPngChunk(std::string_view type) {
    for (const char* carried : {"iCCP", "pHYs", "tEXt", "zTXt", "iTXt"})
        if (type == carried) return true;
    return false;
}

std::string DamagedChunkNote(std::string_view type) {
    if (type == "iCCP") return kDamagedProfile;
    return "its " + std::string(type) + " chunk is damaged and was not carried";
}

std::string DamagedKeywordNote(std::string_view keyword) {
    return "its text \"" + std::string(keyword) + "\" has a damaged keyword and was not carried";
}

void CheckJpegSides(const ImageLayout& layout) {
    if (layout.width > kJpegMaxSide || layout.height > kJpegMaxSide)
        throw HostError("too large for a JPEG file (at most " + std::to_string(kJpegMaxSide) + " pixels a side)");
}

void CheckDeclaredSize(int64_t width, int64_t height, const ImageSource& source, int64_t largestSide) {
    // Must precede the budget test, which divides by the height.
    if (width <= 0 || height <= 0)
        ImageFail(source.name, "the image has no pixels (" + std::to_string(width) + " \u00D7 " +
                                   std::to_string(height) + ")");
    // Sides are held and handed to the plug-ins as signed 32-bit numbers.
    for (const int64_t side : {width, height})
        if (side > INT32_MAX)
            ImageFail(source.name, "a side of " + std::to_string(side) + " pixels (1 to " +
                                       std::to_string(INT32_MAX) + " are valid)");
    // A row costs the host memory beyond its pixels (the decoder's pointer to
    // it, the run's note of it coming back), so the budget weighs a row as
    // at least kLeastRowPixels pixels.
    const int64_t rowWeight = std::max(width, kLeastRowPixels);
    // Dividing the budget avoids a product that could overflow, and rounding down does not change
    // the answer for whole numbers. With a budget of 2000, an image 1 wide and 1000 high is
    // refused: its row weighs 3, and 2000 / 1000 is 2.
    if (rowWeight > source.options.maxPixels / height)
        ImageFail(source.name, std::to_string(width) + " \u00D7 " + std::to_string(height) + " pixels" +
                                   (width < kLeastRowPixels ? " (a row weighs at least " +
                                                                  std::to_string(kLeastRowPixels) + ")"
                                                            : std::string()) +
                                   " exceed the budget of " + std::to_string(source.options.maxPixels) +
                                   " (--max-pixels)");
    if (std::max(width, height) > largestSide)
        ImageFail(source.name, "a side of " + std::to_string(std::max(width, height)) + " pixels (1 to " +
                                   std::to_string(largestSide) + " are valid in this format)");
}

void AllocateImage(Image& image, int64_t width, int64_t height, bool withAlpha,
                   const ImageSource& source, int64_t largestSide) {
    // Everything below relies on this: the sides are positive and fit 32 bits, so the unsigned
    // product cannot wrap and the int32_t casts keep their values.
    CheckDeclaredSize(width, height, source, largestSide);
    const uint64_t count = uint64_t(width) * uint64_t(height);
    // Four bytes a pixel, three of colour and one of alpha, keep the sizes below from wrapping
    // where size_t has 32 bits; the limit there is 1073741823 pixels.
    if (count > SIZE_MAX / 4) throw ImageTooLarge(width, height);
    try {
        // Reserving first fixes the block's address, so the advice covers the very memory that
        // resize then grows into.
        image.pixels.reserve(size_t(count) * 3);
        AdviseLargePages(image.pixels.data(), size_t(count) * 3);
        image.pixels.resize(size_t(count) * 3);
        if (withAlpha) image.alpha.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        throw ImageTooLarge(width, height);
    }
    // Set only once both buffers exist, so a failed allocation leaves the old sides in place.
    image.width = int32_t(width);
    image.height = int32_t(height);
}

namespace {

void SwapPlain(const uint8_t* in, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t first = in[3 * i];
        out[3 * i] = in[3 * i + 2];
        out[3 * i + 1] = in[3 * i + 1];
        out[3 * i + 2] = first;
    }
}

#if defined(__i386__) || defined(__x86_64__)
// Five pixels a step, one 16-byte load, shuffle and store: the store's last
// byte is written again by the next step, so the steps stop 16 bytes short
// of the end and the plain form finishes.
__attribute__((target("ssse3"))) void SwapSsse3(const uint8_t* in, uint8_t* out, size_t count) {
    // Index 15 copies the sixth pixel's first byte unswapped; that is the byte written again
    // later.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    size_t i = 0;
    // Sixteen bytes reach into a sixth pixel, so six must remain. With 12 pixels, steps run at 0
    // and 5, and the plain form does the last 2.
    for (; i + 6 <= count; i += 5) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm_shuffle_epi8(bytes, order));
    }
    SwapPlain(in + 3 * i, out + 3 * i, count - i);
}

using SwapForm = void (*)(const uint8_t*, uint8_t*, size_t);

SwapForm ChosenSwap() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") ? SwapSsse3 : SwapPlain;
}
#endif

}  // namespace

void SwapRedAndBlue(const uint8_t* in, uint8_t* out, size_t count) {
#if defined(__i386__) || defined(__x86_64__)
    // Initialised once, even when several threads make the first call together.
    static const SwapForm form = ChosenSwap();
    form(in, out, count);
#else
    SwapPlain(in, out, count);
#endif
}
