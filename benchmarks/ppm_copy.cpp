// The floor for a whole ormel-host run on a binary PPM: read the file's
// pixels into memory in one go and write them out again, nothing else.
//   ppm_copy IN.ppm OUT.ppm
#include <cstdio>
#include <cstdlib>
#include <vector>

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
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    if (std::fread(pixels.data(), 1, pixels.size(), in) != pixels.size()) {
        std::fprintf(stderr, "%s: truncated\n", argv[1]);
        return 2;
    }
    std::fclose(in);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out || std::fprintf(out, "P6\n%u %u\n255\n", width, height) < 0 ||
        std::fwrite(pixels.data(), 1, pixels.size(), out) != pixels.size() || std::fclose(out) != 0) {
        std::perror(argv[2]);
        return 2;
    }
    return 0;
}
