// The yardstick for a whole ormel-host run on a binary PPM: read the file's
// pixels into memory in one go and write them out again, nothing else. The
// buffer asks for large pages as ormel-host's image does, so that page
// faults weigh the same in both.
//   ppm_copy IN.ppm OUT.ppm
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ppm_copy IN.ppm OUT.ppm\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) {
        std::perror(argv[1]);
        return 2;
    }
    unsigned width = 0, height = 0, maxval = 0;
    if (std::fscanf(in, "P6 %u %u %u", &width, &height, &maxval) != 3 || maxval != 255 ||
        std::fgetc(in) == EOF) {
        std::fprintf(stderr, "%s: not an 8-bit binary PPM\n", argv[1]);
        return 2;
    }
    const size_t bytes = size_t(width) * height * 3;
    constexpr size_t kLargePage = size_t(2) << 20;
    const size_t pages = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    unsigned char* pixels = static_cast<unsigned char*>(std::aligned_alloc(kLargePage, pages));
    if (!pixels) {
        std::fprintf(stderr, "%s: out of memory\n", argv[1]);
        return 2;
    }
    madvise(pixels, pages, MADV_HUGEPAGE);
    if (std::fread(pixels, 1, bytes, in) != bytes) {
        std::fprintf(stderr, "%s: truncated\n", argv[1]);
        return 2;
    }
    std::fclose(in);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out || std::fprintf(out, "P6\n%u %u\n255\n", width, height) < 0 ||
        std::fwrite(pixels, 1, bytes, out) != bytes || std::fclose(out) != 0) {
        std::perror(argv[2]);
        return 2;
    }
    return 0;
}
