// What the host relies on in every deliverable DLL before it calls anything:
// the image kind, the export table and its ordinals, the entry point and the
// DLLs it imports from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tests/binaries/pe_file.h"

namespace {

struct Deliverable {
    const char* name;
    bool exportsFilterOption;
};

void PrintTo(const Deliverable& deliverable, std::ostream* out) { *out << deliverable.name; }

// Every deliverable that the win32 build makes.
constexpr Deliverable kDeliverables[] = {
    {"ORMEL_01", false},
    {"ORMEL_02", true},
    {"ORMEL_03", true},
    {"ORMEL_04", true},
    {"ORMEL_05", true},
    {"ORMEL_06", true},
    {"ORMEL_07", true},
    {"ORMEL_10", true},
    {"ORMEL_08", true},
    {"ORMEL_09", true},
};

constexpr uint32_t kOrdinalBase = 1;
constexpr uint32_t kSlotCount = 10;

std::string Upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string HexBytes(std::span<const uint8_t> bytes) {
    std::string text;
    for (uint8_t byte : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x ", byte);
        text += hex;
    }
    return text;
}

// Whether bytes hold nothing but the alignment filler that the assembler and
// linker put between functions.
bool IsFiller(std::span<const uint8_t> bytes) {
    static const std::vector<std::vector<uint8_t>> kFillers = {
        {0x90},                                            // nop
        {0xcc},                                            // int3
        {0x00},                                            // zero fill to the section's end
        {0x89, 0xf6},                                      // mov esi, esi
        {0x8d, 0x76, 0x00},                                // lea esi, [esi]
        {0x8d, 0x74, 0x26, 0x00},                          // lea esi, [esi+eiz]
        {0x8d, 0xb6, 0x00, 0x00, 0x00, 0x00},              // lea esi, [esi+0]
        {0x8d, 0xbf, 0x00, 0x00, 0x00, 0x00},              // lea edi, [edi+0]
        {0x8d, 0xb4, 0x26, 0x00, 0x00, 0x00, 0x00},        // lea esi, [esi+eiz+0]
        {0x8d, 0xbc, 0x27, 0x00, 0x00, 0x00, 0x00},        // lea edi, [edi+eiz+0]
        {0x0f, 0x1f, 0x00},                                // nop dword [eax]
        {0x0f, 0x1f, 0x40, 0x00},                          // nop dword [eax+0]
        {0x0f, 0x1f, 0x44, 0x00, 0x00},                    // nop dword [eax+eax+0]
        {0x0f, 0x1f, 0x80, 0x00, 0x00, 0x00, 0x00},        // nop dword [eax+0]
        {0x0f, 0x1f, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00},  // nop dword [eax+eax+0]
    };
    while (!bytes.empty()) {
        size_t prefixes = 0;  // operand-size and segment prefixes widen the forms above
        while (prefixes < bytes.size() && (bytes[prefixes] == 0x66 || bytes[prefixes] == 0x2e)) {
            ++prefixes;
        }
        const std::span<const uint8_t> rest = bytes.subspan(prefixes);
        auto filler = std::find_if(kFillers.begin(), kFillers.end(), [&](const auto& form) {
            return rest.size() >= form.size() && std::equal(form.begin(), form.end(), rest.begin());
        });
        if (filler == kFillers.end()) return false;
        bytes = rest.subspan(filler->size());
    }
    return true;
}

// A function's bytes: from its start to the next symbol or export of the
// image, or to the end of its section's content.
std::span<const uint8_t> FunctionBytes(const pe::PeFile& dll, uint32_t start) {
    const std::span<const uint8_t> bytes = pe::BytesFrom(dll, start);
    uint64_t length = bytes.size();
    for (const pe::Symbol& symbol : dll.symbols) {
        if (symbol.rva > start) length = std::min<uint64_t>(length, symbol.rva - start);
    }
    for (uint32_t rva : dll.exports->functionRvas) {
        if (rva > start) length = std::min<uint64_t>(length, rva - start);
    }
    return bytes.first(length);
}

class DeliverableDll : public testing::TestWithParam<Deliverable> {
protected:
    void SetUp() override {
        const std::string path = std::string(ORMEL_WIN32_BIN) + "/" + GetParam().name + ".dll";
        ASSERT_NO_THROW(dll_ = pe::ReadPeFile(path)) << path;
        ASSERT_TRUE(dll_.exports.has_value()) << path << " has no export directory";
    }

    const std::vector<uint32_t>& Slots() const { return dll_.exports->functionRvas; }

    pe::PeFile dll_;
};

TEST_P(DeliverableDll, IsA32BitX86Dll) {
    EXPECT_EQ(dll_.machine, pe::kMachineI386);
    EXPECT_EQ(dll_.optionalHeaderMagic, pe::kMagicPe32);
    EXPECT_TRUE(dll_.characteristics & pe::kCharacteristicDll);
}

TEST_P(DeliverableDll, ExportsTheFilterFunctionsByPlainNameAtFixedOrdinals) {
    const pe::ExportDirectory& exports = *dll_.exports;
    EXPECT_EQ(exports.moduleName, std::string(GetParam().name) + ".dll");
    EXPECT_EQ(exports.ordinalBase, kOrdinalBase);
    ASSERT_EQ(Slots().size(), kSlotCount);

    std::vector<std::pair<std::string, uint32_t>> expected = {
        {"FilterGetTitle", 1}, {"FilterProc", 2}, {"_DllMainCRTStartup", 10}};
    if (GetParam().exportsFilterOption) expected.push_back({"FilterOption", 3});
    std::vector<std::pair<std::string, uint32_t>> named;
    for (const pe::NamedExport& name : exports.names) named.push_back({name.name, name.ordinal});
    std::sort(expected.begin(), expected.end());
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, expected);

    std::set<uint32_t> filled;
    for (const auto& [name, ordinal] : expected) filled.insert(ordinal);
    for (uint32_t ordinal = kOrdinalBase; ordinal < kOrdinalBase + kSlotCount; ++ordinal) {
        const uint32_t rva = Slots()[ordinal - kOrdinalBase];
        if (!filled.count(ordinal)) {
            EXPECT_EQ(rva, 0u) << "slot " << ordinal << " should be empty";
            continue;
        }
        // Code, not data and not a forwarder into another DLL.
        const pe::Section* section = pe::SectionAt(dll_, rva);
        ASSERT_NE(section, nullptr) << "slot " << ordinal << " points outside the image";
        EXPECT_TRUE(section->characteristics & pe::kSectionExecutable)
            << "slot " << ordinal << " points into " << section->name;
    }
}

TEST_P(DeliverableDll, EntryPointIsTheStdcallDllMainCRTStartup) {
    ASSERT_EQ(Slots().size(), kSlotCount);
    EXPECT_EQ(dll_.entryPointRva, Slots()[10 - kOrdinalBase]);

    // The callee removes its three arguments: the function ends with ret 12.
    const std::span<const uint8_t> code = FunctionBytes(dll_, dll_.entryPointRva);
    bool endsWithRet12 = false;
    for (size_t at = 0; at + 3 <= code.size() && !endsWithRet12; ++at) {
        endsWithRet12 = code[at] == 0xc2 && code[at + 1] == 0x0c && code[at + 2] == 0x00 &&
                        IsFiller(code.subspan(at + 3));
    }
    EXPECT_TRUE(endsWithRet12) << "entry function: " << HexBytes(code);
}

TEST_P(DeliverableDll, ImportsFromTheSystemDllsOnly) {
    const std::set<std::string> allowed = {"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL",
                                           "COMDLG32.DLL"};
    for (const pe::ImportedDll& dll : dll_.imports) {
        EXPECT_TRUE(allowed.count(Upper(dll.name))) << "imports from " << dll.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Win32Build, DeliverableDll, testing::ValuesIn(kDeliverables),
                         [](const testing::TestParamInfo<Deliverable>& info) {
                             return std::string(info.param.name);
                         });

// Large images need the address space above 2 GB that 64-bit Windows and
// Wine give a program marked so.
TEST(HostExecutable, IsALargeAddressAware32BitProgram) {
    const std::string path = std::string(ORMEL_WIN32_BIN) + "/ormel-host.exe";
    pe::PeFile host;
    ASSERT_NO_THROW(host = pe::ReadPeFile(path)) << path;
    EXPECT_EQ(host.machine, pe::kMachineI386);
    EXPECT_FALSE(host.characteristics & pe::kCharacteristicDll);
    EXPECT_TRUE(host.characteristics & pe::kCharacteristicLargeAddressAware);
}

}  // namespace
