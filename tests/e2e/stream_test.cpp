// Rows streamed from the input to the output give the bytes of a run on the
// whole picture (--whole-picture): every format in and out, with and without
// alpha, through a row filter and through Softly's padded block, on a
// picture of thousands of rows; a file damaged halfway down is refused in
// the same line and leaves no output.
#include <zlib.h>

#include <cstdio>

#include "host/images/image_file.h"
#include "tests/e2e/host_process.h"

namespace {

// An odd width, so that BMP rows are padded, and rows enough for two of the
// PPM and BMP readers' and writers' blocks of about a megabyte and part of
// a third.
constexpr int kWidth = 613;
constexpr int kHeight = 1201;

// The inputs: every format, PNG and BMP with alpha too.
const char* const kInputs[] = {"in.png", "alpha.png", "in.bmp", "alpha.bmp", "in.ppm", "in.jpg"};
const char* const kOutputs[] = {"png", "jpg", "bmp", "ppm"};

class StreamTest : public BothHostsTest {
protected:
    // The pictures the inputs hold.
    const Picture colour = MakePicture(kWidth, kHeight, 3);
    const Picture withAlpha = MakePicture(kWidth, kHeight, 4);

    void SetUp() override {
        BothHostsTest::SetUp();
        SavePicture(colour, work / "in.png");
        SavePicture(colour, work / "in.bmp");
        SavePicture(colour, work / "in.ppm");
        SavePicture(withAlpha, work / "alpha.png");
        SavePicture(withAlpha, work / "alpha.bmp");
        WriteImage(ReadImage(work / "in.ppm"), work / "in.jpg");
    }

    // The run streamed and the run on the whole picture end alike, with the
    // same bytes, or both without output; the streamed run's result.
    HostResult ExpectSameRuns(const std::vector<std::string>& host, const std::vector<std::string>& words) {
        const std::string output = words[3];
        const std::string whole = "whole." + output;
        std::vector<std::string> wholeWords = words;
        wholeWords[3] = whole;
        wholeWords.push_back("--whole-picture");
        const HostResult streamed = Run(host, words);
        const HostResult held = Run(host, wholeWords);
        EXPECT_EQ(streamed.status, held.status);
        std::string heldErr = held.err;
        for (size_t at; (at = heldErr.find(whole)) != std::string::npos;) heldErr.replace(at, whole.size(), output);
        EXPECT_EQ(streamed.err, heldErr);
        EXPECT_EQ(fs::exists(work / output), fs::exists(work / whole));
        if (fs::exists(work / whole)) {
            EXPECT_TRUE(ReadFile(work / output) == ReadFile(work / whole));
        }
        fs::remove(work / whole);
        return streamed;
    }
};

TEST_F(StreamTest, EveryFormatInAndOutGivesTheBytesOfTheWholePicture) {
    for (const auto& host : hosts)
        for (const char* input : kInputs)
            for (const char* output : kOutputs) {
                SCOPED_TRACE(host.back() + " ORMEL_04 " + input + " -> " + output);
                const std::string out = std::string("out.") + output;
                EXPECT_EQ(ExpectSameRuns(host, {"run", "ORMEL_04", input, out}).status, 0);
                fs::remove(work / out);
            }
}

// The blocks of the readers and writers against stb's own files: what PPM
// and BMP (bottom-up, with and without alpha) read is the picture, and what
// they write, stb reads back as the picture.
TEST_F(StreamTest, BlocksOfRowsKeepThePixelsInPlace) {
    for (const auto& [input, picture] : {std::pair{"in.ppm", &colour}, std::pair{"in.bmp", &colour},
                                         std::pair{"alpha.bmp", &withAlpha}}) {
        SCOPED_TRACE(input);
        const Image image = ReadImage(work / input);
        std::vector<uint8_t> bgr, alpha;
        for (size_t i = 0; i < picture->bytes.size(); i += size_t(picture->channels)) {
            bgr.insert(bgr.end(), {picture->bytes[i + 2], picture->bytes[i + 1], picture->bytes[i]});
            if (picture->channels == 4) alpha.push_back(picture->bytes[i + 3]);
        }
        ASSERT_TRUE(image.pixels == bgr);
        ASSERT_TRUE(image.alpha == alpha);
        const fs::path written = work / (std::string("written") + fs::path(input).extension().string());
        WriteImage(image, written);
        const Picture back = LoadPicture(written);
        EXPECT_EQ(back.channels, picture->channels);
        EXPECT_TRUE(back.bytes == picture->bytes);
    }
}

// Softly reads every row into its padded block before it writes any, so
// that the alpha of every row waits beside the block.
TEST_F(StreamTest, ThePaddedBlockTakesTheStreamedRows) {
    const std::pair<const char*, const char*> runs[] = {{"in.png", "out.jpg"},  {"alpha.png", "out.bmp"},
                                                        {"in.bmp", "out.ppm"},  {"alpha.bmp", "out.png"},
                                                        {"in.ppm", "out.png"},  {"in.jpg", "out.bmp"}};
    for (const auto& host : hosts)
        for (const auto& [input, output] : runs) {
            SCOPED_TRACE(host.back() + " ORMEL_08 " + input + " -> " + output);
            EXPECT_EQ(ExpectSameRuns(host, {"run", "ORMEL_08", input, output}).status, 0);
            fs::remove(work / output);
        }
}

// Cut short at two thirds: the first rows have gone through the plug-in
// into the output's temporary when the decoder fails.
TEST_F(StreamTest, AFileDamagedHalfwayIsRefusedAndLeavesNoOutput) {
    for (const char* input : kInputs) {
        const std::string bytes = ReadFile(work / input);
        WriteFile(work / (std::string("cut.") + fs::path(input).extension().string().substr(1)),
                  bytes.substr(0, bytes.size() * 2 / 3));
    }
    for (const auto& host : hosts)
        for (const char* input : {"cut.png", "cut.bmp", "cut.ppm", "cut.jpg"}) {
            SCOPED_TRACE(host.back() + " " + input);
            const HostResult run = ExpectSameRuns(host, {"run", "ORMEL_04", input, "out.ppm"});
            // Wine's JPEG codec decodes a file cut short without a word.
            if (!(IsWine(host) && std::string(input) == "cut.jpg")) {
                EXPECT_EQ(run.status, 2);
                ExpectOneErrorLine(run.err);
            }
            for (const std::string& name : FilesIn(work))
                EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
            fs::remove(work / "out.ppm");
        }
}

// A text chunk after the pixels of a PNG goes out before the output's, as
// when the whole picture is held.
TEST_F(StreamTest, APngTextAfterThePixelsGoesOutBeforeThem) {
    std::string png = ReadFile(work / "in.png");
    const std::string body = std::string("tEXt") + "Comment" + '\0' + "after the pixels";
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    const auto bigEndian = [](uint32_t value) {
        return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    };
    const std::string chunk = bigEndian(uint32_t(body.size() - 4)) + body + bigEndian(crc);
    png.insert(png.size() - 12, chunk);
    WriteFile(work / "text.png", png);
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.back());
        ASSERT_EQ(ExpectSameRuns(host, {"run", "ORMEL_04", "text.png", "out.png"}).status, 0);
        const std::string out = ReadFile(work / "out.png");
        EXPECT_LT(out.find("after the pixels"), out.find("IDAT"));
        fs::remove(work / "out.png");
    }
}

}  // namespace
