// Each stretch is a raw deflate stream primed with the filtered bytes before
// it and ended on a byte boundary by a sync flush (the last by Z_FINISH), so
// that the streams joined in order are one; the zlib header goes before the
// first and the Adler-32 of all, combined from the stretches', after the last.
#include "host/images/png_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// deflate's window: the most of the bytes before a stretch that it can use.
constexpr size_t kWindow = 32768;

// Deflate with a 32 KB window at the fastest level, as zlib marks Z_RLE; no
// preset dictionary.
constexpr uint8_t kZlibHeader[] = {0x78, 0x01};

constexpr uint8_t kPaethFilter = 4;

size_t PixelBytes(const PngRows& rows) { return rows.alpha ? 4 : 3; }

size_t FilteredRowBytes(const PngRows& rows) { return 1 + size_t(rows.width) * PixelBytes(rows); }

// Row y in the PNG's order: red, green, blue (and alpha).
void PngOrder(const PngRows& rows, uint32_t y, uint8_t* out) {
    const size_t width = rows.width, pixelBytes = PixelBytes(rows);
    const uint8_t* bgr = rows.bgr + size_t(y) * width * 3;
    const uint8_t* alpha = rows.alpha ? rows.alpha + size_t(y) * width : nullptr;
    for (size_t x = 0; x < width; ++x) {
        uint8_t* pixel = out + x * pixelBytes;
        pixel[0] = bgr[3 * x + 2];
        pixel[1] = bgr[3 * x + 1];
        pixel[2] = bgr[3 * x];
        if (alpha) pixel[3] = alpha[x];
    }
}

// A row with the Paeth filter, `above` being the row before it (zeros for
// the first): each byte less whichever of the same byte of the pixel to its
// left (a), above (b) and above left (c) is nearest a + b - c, ties going to
// a, then b. Selects, not branches, so that the loop runs in vectors.
void PaethFilter(const uint8_t* __restrict above, const uint8_t* __restrict row, size_t length,
                 size_t pixelBytes, uint8_t* __restrict out) {
    out[0] = kPaethFilter;
    for (size_t i = 0; i < std::min(pixelBytes, length); ++i) out[1 + i] = uint8_t(row[i] - above[i]);
    for (size_t i = pixelBytes; i < length; ++i) {
        const int a = row[i - pixelBytes], b = above[i], c = above[i - pixelBytes];
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int nearer = pb <= pc ? b : c;
        out[1 + i] = uint8_t(row[i] - (pa <= pb && pa <= pc ? a : nearer));
    }
}

struct Stretch {
    std::vector<uint8_t> deflated;
    // Of the stretch's filtered bytes.
    uLong adler = 0;
    size_t length = 0;
    bool ready = false;
};

struct Deflater {
    z_stream stream{};
    Deflater() {
        if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&stream); }
};

// Rows [first, end) filtered and deflated after the filtered bytes of the
// rows before them, as far back as the window reaches.
void DeflateStretch(const PngRows& rows, uint32_t first, uint32_t end, Stretch& stretch) {
    const size_t rowBytes = FilteredRowBytes(rows);
    const uint32_t before = uint32_t(std::min<size_t>(first, (kWindow + rowBytes - 1) / rowBytes));
    std::vector<uint8_t> above(rowBytes - 1), row(rowBytes - 1);
    std::vector<uint8_t> filtered(size_t(end - first + before) * rowBytes);
    if (first - before > 0) PngOrder(rows, first - before - 1, above.data());
    for (uint32_t y = first - before; y < end; ++y) {
        PngOrder(rows, y, row.data());
        PaethFilter(above.data(), row.data(), row.size(), PixelBytes(rows),
                    &filtered[size_t(y - (first - before)) * rowBytes]);
        above.swap(row);
    }
    const size_t history = size_t(before) * rowBytes, dictionary = std::min(history, kWindow);
    const uint8_t* data = filtered.data() + history;
    stretch.length = filtered.size() - history;
    stretch.adler = adler32_z(adler32_z(0, nullptr, 0), data, stretch.length);

    Deflater deflater;
    z_stream& z = deflater.stream;
    if (dictionary && deflateSetDictionary(&z, data - dictionary, uInt(dictionary)) != Z_OK)
        throw std::logic_error("deflateSetDictionary");
    const bool last = end == rows.height;
    const size_t header = first == 0 ? sizeof kZlibHeader : 0;
    // Room for the trailer that the last one gets once every Adler-32 is in.
    std::vector<uint8_t>& out = stretch.deflated;
    out.resize(header + deflateBound(&z, uLong(stretch.length)) + 16 + (last ? 4 : 0));
    std::copy(kZlibHeader, kZlibHeader + header, out.begin());
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(stretch.length);
    z.next_out = out.data() + header;
    z.avail_out = uInt(out.size() - header);
    const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (z.avail_in != 0 || status != (last ? Z_STREAM_END : Z_OK) || z.avail_out == 0)
        throw std::logic_error("deflate outgrew its bound");
    out.resize(out.size() - z.avail_out);
}

// The stretches, claimed one at a time by every thread, the caller's too.
struct Stretches {
    const PngRows& rows;
    uint32_t rowsPerStretch;
    std::vector<Stretch> all;
    size_t next = 0;
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable readied;

    Stretches(const PngRows& rows, uint32_t rowsPerStretch, size_t count)
        : rows(rows), rowsPerStretch(rowsPerStretch), all(count) {}

    // Deflates the next stretch unclaimed; false when none is left.
    bool DeflateNext() {
        size_t index;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (next == all.size()) return false;
            index = next++;
        }
        const uint32_t first = uint32_t(index * rowsPerStretch);
        const uint32_t end = uint32_t(std::min<size_t>(rows.height, size_t(first) + rowsPerStretch));
        Stretch done;
        try {
            DeflateStretch(rows, first, end, done);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!failure) failure = std::current_exception();
            next = all.size();
            readied.notify_all();
            return false;
        }
        const std::lock_guard<std::mutex> lock(mutex);
        done.ready = true;
        all[index] = std::move(done);
        readied.notify_all();
        return true;
    }

    // Stretch `index` once deflated, the caller deflating others meanwhile.
    Stretch Take(size_t index) {
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex);
            if (failure) std::rethrow_exception(failure);
            if (all[index].ready) return std::move(all[index]);
            if (next < all.size()) {
                lock.unlock();
                DeflateNext();
                continue;
            }
            readied.wait(lock, [&] { return all[index].ready || failure; });
        }
    }

    // Leaves the stretches not yet claimed, when the caller gives up.
    void Abandon() {
        const std::lock_guard<std::mutex> lock(mutex);
        next = all.size();
    }
};

void AppendBigEndian(std::vector<uint8_t>& out, uLong value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

}  // namespace

void DeflatePngRows(const PngRows& rows, unsigned threads,
                    const std::function<void(const uint8_t* bytes, size_t length)>& write,
                    const std::function<void(int64_t rowsDone)>& rowsDone) {
    const uint32_t rowsPerStretch = uint32_t(std::max<size_t>(1, kPngStretchBytes / FilteredRowBytes(rows)));
    const size_t count = (size_t(rows.height) + rowsPerStretch - 1) / rowsPerStretch;
    Stretches stretches(rows, rowsPerStretch, count);
    std::vector<std::thread> helpers;
    // Joined however the writing ends, once the unclaimed are abandoned.
    struct Joined {
        Stretches& stretches;
        std::vector<std::thread>& helpers;
        ~Joined() {
            stretches.Abandon();
            for (std::thread& helper : helpers) helper.join();
        }
    } joined{stretches, helpers};
    try {
        while (helpers.size() + 1 < std::min<size_t>(threads, count))
            helpers.emplace_back([&stretches] { while (stretches.DeflateNext()) {} });
    } catch (const std::system_error&) {
        // Fewer threads; the caller's own deflates what they leave.
    }
    uLong adler = adler32_z(0, nullptr, 0);
    for (size_t index = 0; index < count; ++index) {
        Stretch stretch = stretches.Take(index);
        adler = adler32_combine(adler, stretch.adler, z_off_t(stretch.length));
        if (index + 1 == count) AppendBigEndian(stretch.deflated, adler);
        write(stretch.deflated.data(), stretch.deflated.size());
        rowsDone(int64_t(std::min<size_t>(rows.height, (index + 1) * size_t(rowsPerStretch))));
    }
}
