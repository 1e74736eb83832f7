// The host's image files: the byte order the plug-ins see, which no
// channel-blind filter run can show, and the PPM writer's exact bytes.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/images/image_file.h"

namespace fs = std::filesystem;

namespace {

// 2 x 2, top row first: red, green, blue, alpha of each pixel.
const uint8_t kRgba[] = {200, 100, 50, 255, 1, 2, 3, 0, 10, 20, 30, 128, 250, 0, 128, 7};
// The same pixels as the host holds them: blue, green, red.
const std::vector<uint8_t> kBgr = {50, 100, 200, 3, 2, 1, 30, 20, 10, 128, 0, 250};
// The fourth byte of each pixel in kRgba, held apart from the colours at one byte a pixel.
const std::vector<uint8_t> kAlpha = {255, 0, 128, 7};

// Binary mode keeps each byte as it is stored. A file that cannot be opened gives an empty string,
// so the comparison that uses it fails instead of throwing.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Takes the first `count` bytes of each of the four pixels: 3 drops the alpha and gives 200, 100,
// 50, 1, 2, 3 and so on, 4 gives kRgba whole. A count above 4 would read past the last pixel.
std::vector<uint8_t> Channels(int count) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 4; ++i) bytes.insert(bytes.end(), kRgba + 4 * i, kRgba + 4 * i + count);
    return bytes;
}

class ImageFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the path, so two tests of this fixture do not share a
        // folder.
        folder = fs::temp_directory_path() /
                 ("ormel_image_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short may have left files here, and one test counts the folder's
        // entries.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(ImageFileTest, ReadGivesBlueGreenRedTopRowFirstAndAlphaAside) {
    const std::vector<uint8_t> rgb = Channels(3), rgba = Channels(4);
    // The last argument is the length of a row in bytes: 2 pixels of 3 bytes are 6, of 4 bytes 8.
    // The BMP writer takes none.
    stbi_write_png((folder / "rgb.png").c_str(), 2, 2, 3, rgb.data(), 6);
    stbi_write_png((folder / "rgba.png").c_str(), 2, 2, 4, rgba.data(), 8);
    stbi_write_bmp((folder / "rgb.bmp").c_str(), 2, 2, 3, rgb.data());
    stbi_write_bmp((folder / "rgba.bmp").c_str(), 2, 2, 4, rgba.data());
    // The unnamed stream is closed at the end of this statement, so the bytes are on file before
    // ReadImage opens it.
    std::ofstream(folder / "rgb.ppm", std::ios::binary)
        << "P6\n# a comment\n2 2\n255\n" << std::string(rgb.begin(), rgb.end());

    for (const char* name : {"rgb.png", "rgba.png", "rgb.bmp", "rgba.bmp", "rgb.ppm"}) {
        SCOPED_TRACE(name);
        const Image image = ReadImage(folder / name);
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 2);
        // The second pixel has alpha 0 and must still come back as 3, 2, 1: colours are not scaled
        // by alpha.
        EXPECT_EQ(image.pixels, kBgr);
        // A file without an alpha channel gives an empty vector, not one filled with 255.
        EXPECT_EQ(image.alpha, std::string(name).find("rgba") == 0 ? kAlpha : std::vector<uint8_t>{});
    }
}

TEST_F(ImageFileTest, GreyIsReadAsEqualChannels) {
    const uint8_t grey[] = {0, 90, 180, 255};
    // Pairs of grey and alpha, so a row of two pixels is 4 bytes.
    const uint8_t greyAlpha[] = {0, 1, 90, 2, 180, 3, 255, 4};
    stbi_write_png((folder / "grey.png").c_str(), 2, 2, 1, grey, 2);
    stbi_write_png((folder / "grey_alpha.png").c_str(), 2, 2, 2, greyAlpha, 4);
    const std::vector<uint8_t> expected = {0, 0, 0, 90, 90, 90, 180, 180, 180, 255, 255, 255};

    EXPECT_EQ(ReadImage(folder / "grey.png").pixels, expected);
    EXPECT_TRUE(ReadImage(folder / "grey.png").alpha.empty());
    EXPECT_EQ(ReadImage(folder / "grey_alpha.png").pixels, expected);
    EXPECT_EQ(ReadImage(folder / "grey_alpha.png").alpha, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(ImageFileTest, WriteTurnsRowsBackIntoRedGreenBlue) {
    const Image image{2, 2, kBgr, kAlpha};
    WriteImage(image, folder / "out.ppm");
    const std::vector<uint8_t> rgb = Channels(3);
    // PPM has no alpha, so kAlpha is dropped: 11 bytes of header, then 4 pixels of 3 bytes.
    EXPECT_EQ(ReadFile(folder / "out.ppm"), "P6\n2 2\n255\n" + std::string(rgb.begin(), rgb.end()));

    for (const char* name : {"out.png", "out.bmp"}) {
        SCOPED_TRACE(name);
        WriteImage(image, folder / name);
        int width = 0, height = 0, channels = 0;
        // The final 0 asks for the channels as the file has them, so a count of 4 shows that the
        // alpha was written.
        stbi_uc* data = stbi_load((folder / name).c_str(), &width, &height, &channels, 0);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(channels, 4);
        EXPECT_EQ(std::vector<uint8_t>(data, data + 16), Channels(4));
        stbi_image_free(data);
    }
}

TEST_F(ImageFileTest, WriteReplacesAWholeFileOrLeavesNothing) {
    const Image image{2, 2, kBgr, {}};
    // These bytes are no PNG, so the read below succeeds only if the whole file was replaced.
    std::ofstream(folder / "out.png") << "an older file";
    WriteImage(image, folder / "out.png");
    EXPECT_EQ(ReadImage(folder / "out.png").pixels, kBgr);

    EXPECT_THROW(WriteImage(image, folder / "missing" / "out.png"), HostError);
    EXPECT_THROW(WriteImage(image, folder / "out.gif"), HostError);
    // Only out.png may be left: neither failed write leaves a partial or temporary file in the
    // folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Only the last extension counts: the dot in dir.x is not taken for one, a.png.txt is refused, and
// so is a bare "png" with no dot.
TEST(ImageFormatOf, ExtensionNamesTheFormatInAnyCase) {
    EXPECT_EQ(ImageFormatOf("a.png"), ImageFormat::Png);
    EXPECT_EQ(ImageFormatOf("dir.x/A.PnG"), ImageFormat::Png);
    EXPECT_EQ(ImageFormatOf("a.BMP"), ImageFormat::Bmp);
    EXPECT_EQ(ImageFormatOf("a.ppm"), ImageFormat::Ppm);
    EXPECT_EQ(ImageFormatOf("a.JPEG"), ImageFormat::Jpeg);
    for (const char* name : {"a.gif", "a", "png", "a.png.txt"})
        EXPECT_THROW(ImageFormatOf(name), HostError) << name;
}

}  // namespace
