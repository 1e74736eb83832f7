// Each stretch is a raw deflate stream primed with the filtered bytes before
// it and ended on a byte boundary by a sync flush (the last by Z_FINISH), so
// that the streams joined in order are one; the zlib header goes before the
// first and the Adler-32 of all, combined from the stretches', after the last.
#include "host/images/png_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <condition_variable>
#include <deque>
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

// A row in the PNG's order: red, green, blue (and alpha).
void PngOrder(const uint8_t* bgr, const uint8_t* alpha, size_t width, uint8_t* out) {
    const size_t pixelBytes = alpha ? 4 : 3;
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

// A stretch's filtered bytes, after the bytes before it that deflate may
// refer to, and what deflating them gave.
struct Stretch {
    std::vector<uint8_t> dictionary;
    std::vector<uint8_t> filtered;
    bool first = false;
    bool last = false;
    // Room for deflate's bound, left untouched beyond what it fills: a
    // stretch of a flat picture deflates to a few kilobytes of its 256.
    std::unique_ptr<uint8_t[]> deflated;
    size_t deflatedLength = 0;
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

// The stretch deflated after its dictionary, ended on a byte boundary (the
// last one finished); the first has the zlib header before it.
void DeflateStretch(Stretch& stretch) {
    const std::vector<uint8_t>& data = stretch.filtered;
    stretch.length = data.size();
    stretch.adler = adler32_z(adler32_z(0, nullptr, 0), data.data(), data.size());
    Deflater deflater;
    z_stream& z = deflater.stream;
    if (!stretch.dictionary.empty() &&
        deflateSetDictionary(&z, stretch.dictionary.data(), uInt(stretch.dictionary.size())) != Z_OK)
        throw std::logic_error("deflateSetDictionary");
    const size_t header = stretch.first ? sizeof kZlibHeader : 0;
    // Room for the trailer that the last one gets once every Adler-32 is in.
    const size_t trailer = stretch.last ? 4 : 0;
    const size_t room = header + deflateBound(&z, uLong(data.size())) + 16;
    stretch.deflated.reset(new uint8_t[room + trailer]);
    uint8_t* out = stretch.deflated.get();
    std::copy(kZlibHeader, kZlibHeader + header, out);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out + header;
    z.avail_out = uInt(room - header);
    const int status = deflate(&z, stretch.last ? Z_FINISH : Z_SYNC_FLUSH);
    if (z.avail_in != 0 || status != (stretch.last ? Z_STREAM_END : Z_OK) || z.avail_out == 0)
        throw std::logic_error("deflate outgrew its bound");
    stretch.deflatedLength = room - z.avail_out;
}

// The Adler-32 after the last stretch, in the room left for it.
void AppendBigEndian(Stretch& stretch, uLong value) {
    for (int shift = 24; shift >= 0; shift -= 8) stretch.deflated[stretch.deflatedLength++] = uint8_t(value >> shift);
}

}  // namespace

// The stretches under way, oldest first: the helpers deflate the next one
// unclaimed, and the caller writes them in order, deflating one itself
// while it waits.
struct PngDeflation {
    size_t width;
    uint32_t height;
    bool withAlpha;
    size_t rowBytes;
    uint32_t rowsPerStretch;
    size_t most;
    std::function<void(const uint8_t*, size_t)> write;
    std::function<void(int64_t)> rowsDone;

    // The row before the next, in the PNG's order (zeros before the first),
    // the next row, and the last 32 KB of the filtered bytes so far.
    std::vector<uint8_t> above, row, history;
    uint32_t rowsIn = 0;
    std::unique_ptr<Stretch> filling;
    uint32_t stretchesWritten = 0;
    uLong adler = adler32_z(0, nullptr, 0);

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<Stretch>> underWay;
    size_t claimed = 0;
    bool ending = false;
    std::exception_ptr failure;
    std::vector<std::thread> helpers;

    ~PngDeflation() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ending = true;
        }
        changed.notify_all();
        for (std::thread& helper : helpers) helper.join();
    }

    // Deflates the oldest stretch unclaimed, if any; with `wait`, waits for
    // one (or the end) first.
    bool DeflateNext(std::unique_lock<std::mutex>& lock, bool wait) {
        if (wait) changed.wait(lock, [&] { return ending || claimed < underWay.size(); });
        if (ending || failure || claimed == underWay.size()) return false;
        Stretch& stretch = *underWay[claimed++];
        lock.unlock();
        std::exception_ptr failed;
        try {
            DeflateStretch(stretch);
        } catch (...) {
            failed = std::current_exception();
        }
        // Only the deflated bytes wait to be written.
        std::vector<uint8_t>().swap(stretch.dictionary);
        std::vector<uint8_t>().swap(stretch.filtered);
        lock.lock();
        if (failed && !failure) failure = failed;
        stretch.ready = true;
        changed.notify_all();
        return true;
    }

    void Help() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!ending) DeflateNext(lock, true);
    }

    // The oldest stretch under way written, once deflated.
    void WriteOldest(std::unique_lock<std::mutex>& lock) {
        while (!underWay.front()->ready) {
            if (failure) std::rethrow_exception(failure);
            if (!DeflateNext(lock, false)) changed.wait(lock, [&] { return underWay.front()->ready || failure; });
        }
        if (failure) std::rethrow_exception(failure);
        std::unique_ptr<Stretch> stretch = std::move(underWay.front());
        underWay.pop_front();
        --claimed;
        lock.unlock();
        adler = adler32_combine(adler, stretch->adler, z_off_t(stretch->length));
        if (stretch->last) AppendBigEndian(*stretch, adler);
        write(stretch->deflated.get(), stretch->deflatedLength);
        ++stretchesWritten;
        rowsDone(int64_t(std::min<size_t>(height, size_t(stretchesWritten) * rowsPerStretch)));
        lock.lock();
    }

    // The stretch just filled goes under way, after the oldest are written
    // while too many are.
    void Queue() {
        std::unique_lock<std::mutex> lock(mutex);
        while (underWay.size() >= most) WriteOldest(lock);
        underWay.push_back(std::move(filling));
        changed.notify_all();
        while (!underWay.empty() && underWay.front()->ready) WriteOldest(lock);
    }
};

PngRowDeflater::PngRowDeflater() = default;
PngRowDeflater::PngRowDeflater(PngRowDeflater&&) noexcept = default;
PngRowDeflater::~PngRowDeflater() = default;

PngRowDeflater StartPngDeflation(uint32_t width, uint32_t height, bool withAlpha, unsigned threads,
                                 std::function<void(const uint8_t* bytes, size_t length)> write,
                                 std::function<void(int64_t rowsDone)> rowsDone) {
    PngRowDeflater deflater;
    deflater.deflation = std::make_unique<PngDeflation>();
    PngDeflation& d = *deflater.deflation;
    d.width = width;
    d.height = height;
    d.withAlpha = withAlpha;
    d.rowBytes = 1 + size_t(width) * (withAlpha ? 4 : 3);
    d.rowsPerStretch = uint32_t(std::max<size_t>(1, kPngStretchBytes / d.rowBytes));
    d.most = std::max(1u, threads);
    d.write = std::move(write);
    d.rowsDone = std::move(rowsDone);
    d.above.assign(d.rowBytes - 1, 0);
    d.row.resize(d.rowBytes - 1);
    const size_t count = (size_t(height) + d.rowsPerStretch - 1) / d.rowsPerStretch;
    try {
        while (d.helpers.size() + 1 < std::min<size_t>(threads, count))
            d.helpers.emplace_back([&d] { d.Help(); });
    } catch (const std::system_error&) {
        // Fewer threads; the caller deflates what they leave.
    }
    return deflater;
}

void DeflatePngRow(PngRowDeflater& deflater, const uint8_t* bgr, const uint8_t* alpha) {
    PngDeflation& d = *deflater.deflation;
    if (!d.filling) {
        d.filling = std::make_unique<Stretch>();
        d.filling->first = d.rowsIn == 0;
        d.filling->dictionary = d.history;
        d.filling->filtered.reserve(size_t(std::min(d.rowsPerStretch, d.height - d.rowsIn)) * d.rowBytes);
    }
    Stretch& stretch = *d.filling;
    PngOrder(bgr, alpha, d.width, d.row.data());
    const size_t at = stretch.filtered.size();
    stretch.filtered.resize(at + d.rowBytes);
    PaethFilter(d.above.data(), d.row.data(), d.row.size(), d.withAlpha ? 4 : 3, &stretch.filtered[at]);
    d.above.swap(d.row);
    ++d.rowsIn;
    if (d.rowsIn % d.rowsPerStretch != 0 && d.rowsIn != d.height) return;
    stretch.last = d.rowsIn == d.height;
    // The window of the next stretch: the last 32 KB of the filtered bytes.
    d.history.insert(d.history.end(), stretch.filtered.begin(), stretch.filtered.end());
    if (d.history.size() > kWindow) d.history.erase(d.history.begin(), d.history.end() - kWindow);
    d.Queue();
}

void FinishPngDeflation(PngRowDeflater& deflater) {
    PngDeflation& d = *deflater.deflation;
    std::unique_lock<std::mutex> lock(d.mutex);
    while (!d.underWay.empty()) d.WriteOldest(lock);
}

void DeflatePngRows(const PngRows& rows, unsigned threads,
                    const std::function<void(const uint8_t* bytes, size_t length)>& write,
                    const std::function<void(int64_t rowsDone)>& rowsDone) {
    PngRowDeflater deflater = StartPngDeflation(rows.width, rows.height, rows.alpha != nullptr, threads, write,
                                                rowsDone);
    const size_t width = rows.width;
    for (size_t y = 0; y < rows.height; ++y)
        DeflatePngRow(deflater, rows.bgr + y * width * 3, rows.alpha ? rows.alpha + y * width : nullptr);
    FinishPngDeflation(deflater);
}
