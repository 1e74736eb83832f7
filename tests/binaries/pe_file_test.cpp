// The reader must refuse a damaged image with FormatError, never read past
// its buffer: the deliverable tests trust what it returns.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/binaries/pe_file.h"

namespace {

pe::PeFile ReadSampleDll() {
    return pe::ReadPeFile(std::string(ORMEL_WIN32_BIN) + "/ORMEL_01.dll");
}

void Put32(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value) {
    // Writes the low byte first, as PE fields are stored; at() throws if an offset lies outside
    // the image.
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = uint8_t(value >> (8 * i));
}

// Directories hold RVAs, but the damage is done to file bytes. value() throws if the file does not
// store the address.
uint32_t FileOffset(const pe::PeFile& dll, uint32_t rva) {
    return pe::RvaToFileOffset(dll, rva).value();
}

TEST(PeFile, RefusesEveryTruncatedCopy) {
    pe::PeFile dll;
    ASSERT_NO_THROW(dll = ReadSampleDll());
    const std::vector<uint8_t>& whole = dll.bytes;
    // A prime step reaches every header and table at varied cut points.
    for (size_t length = 0; length < whole.size(); length += 37) {
        std::vector<uint8_t> prefix(whole.begin(), whole.begin() + length);
        EXPECT_THROW(pe::ParsePeFile(prefix), pe::FormatError) << "cut at " << length;
    }
    // The smallest possible cut must fail too, which needs a range checked by the parser to reach
    // the last byte of the sample.
    EXPECT_THROW(pe::ParsePeFile({whole.begin(), whole.end() - 1}), pe::FormatError);
}

TEST(PeFile, RefusesCountsAndOffsetsThatPointOutside) {
    pe::PeFile dll;
    ASSERT_NO_THROW(dll = ReadSampleDll());
    ASSERT_TRUE(dll.exports.has_value());
    ASSERT_FALSE(dll.imports.empty());
    // Two bytes of the offset are enough while the PE header starts below 0x10000.
    const uint32_t peHeader = dll.bytes[0x3c] | dll.bytes[0x3d] << 8;
    const uint32_t exportDirectory = FileOffset(dll, dll.dataDirectories[pe::kExportDirectory].rva);
    const uint32_t importDirectory = FileOffset(dll, dll.dataDirectories[pe::kImportDirectory].rva);

    struct Damage {
        const char* what;
        uint32_t offset;
        uint32_t value;
    };
    // Offsets count from the PE signature, four bytes before the parser's coff, so its coff + 8 is
    // peHeader + 12 here. The symbol rows need a sample with a symbol table, since ReadSymbols
    // returns early when its offset or count is zero. Several values are chosen to wrap in 32-bit
    // arithmetic: 0x10000000 symbols of 18 bytes would seem to need only 0x20000000.
    const Damage damages[] = {
        {"PE header offset", 0x3c, 0x7fffffff},
        {"section count and stamp", peHeader + 6, 0xffffffff},
        {"symbol table offset", peHeader + 12, 0xfffffff0},
        {"symbol count", peHeader + 16, 0x10000000},
        {"data directory count", peHeader + 24 + 92, 0x1000},
        {"export module name", exportDirectory + 12, 0xfffffff0},
        {"export slot count", exportDirectory + 20, 0xffffffff},
        {"export name count", exportDirectory + 24, 0x7fffffff},
        {"export ordinal table", exportDirectory + 36, 0},
        {"imported DLL name", importDirectory + 12, 0x7ffffff0},
        {"import lookup table", importDirectory, 0xfffffff0},
    };
    for (const Damage& damage : damages) {
        // A fresh copy for each row keeps one damage from hiding behind another.
        std::vector<uint8_t> bytes = dll.bytes;
        Put32(bytes, damage.offset, damage.value);
        EXPECT_THROW(pe::ParsePeFile(bytes), pe::FormatError) << damage.what;
    }
}

}  // namespace
