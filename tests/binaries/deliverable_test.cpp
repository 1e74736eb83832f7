// What the host relies on in every deliverable DLL before it calls anything:
// the image kind, the export table and its ordinals, the entry point and the
// DLLs it imports from; and the version resource that Windows shows, beside
// the resources the host reads.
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

#include "roster/ormel_roster.h"
#include "tests/binaries/pe_file.h"
#include "tests/binaries/version_info.h"

// Every deliverable of the roster: the win32 build makes each of them.
static void PrintTo(const RosterPlugin& deliverable, std::ostream* out) { *out << deliverable.name; }

namespace {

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

class DeliverableDll : public testing::TestWithParam<RosterPlugin> {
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
    if (GetParam().hasOptions) expected.push_back({"FilterOption", 3});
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

// The one version resource, checked against the project's version; its
// string tables in English and Japanese.
pe::VersionInfo VersionOf(const pe::PeFile& module, uint32_t fileType, const std::string& fileName) {
    std::vector<const pe::Resource*> versions;
    for (const pe::Resource& resource : module.resources)
        if (resource.type == "#" + std::to_string(pe::kResourceVersion)) versions.push_back(&resource);
    EXPECT_EQ(versions.size(), 1u);
    if (versions.empty()) return {};
    EXPECT_EQ(versions[0]->name, "#1");
    const pe::VersionInfo info = pe::ParseVersionInfo(versions[0]->data);
    EXPECT_EQ(info.signature, pe::kFixedFileInfoSignature);
    const uint32_t ms = uint32_t(ORMEL_VERSION_MAJOR) << 16 | ORMEL_VERSION_MINOR;
    const uint32_t ls = uint32_t(ORMEL_VERSION_PATCH) << 16;
    EXPECT_EQ((std::vector<uint32_t>{info.fileVersionMs, info.fileVersionLs, info.productVersionMs,
                                     info.productVersionLs}),
              (std::vector<uint32_t>{ms, ls, ms, ls}));
    EXPECT_EQ(info.fileOs, 0x40004u);  // 32-bit Windows
    EXPECT_EQ(info.fileType, fileType);
    EXPECT_EQ(info.translations, (std::vector<uint16_t>{0x409, 1200, 0x411, 1200}));
    for (const char* table : {"040904B0", "041104B0"}) {
        SCOPED_TRACE(table);
        EXPECT_TRUE(info.strings.count(table));
        if (!info.strings.count(table)) continue;
        const auto& strings = info.strings.at(table);
        for (const char* key : {"FileVersion", "ProductVersion"})
            EXPECT_EQ(strings.count(key) ? strings.at(key) : "", ORMEL_VERSION) << key;
        EXPECT_EQ(strings.count("ProductName") ? strings.at("ProductName") : "", "ORMEL");
        EXPECT_EQ(strings.count("OriginalFilename") ? strings.at("OriginalFilename") : "", fileName);
    }
    return info;
}

std::string Description(const pe::VersionInfo& info, const char* table) {
    if (!info.strings.count(table) || !info.strings.at(table).count("FileDescription")) return "";
    return info.strings.at(table).at("FileDescription");
}

TEST_P(DeliverableDll, CarriesTheVersionAndItsTitleInBothLanguages) {
    const std::string fileName = std::string(GetParam().name) + ".dll";
    const pe::VersionInfo info = VersionOf(dll_, pe::kFileTypeDll, fileName);
    EXPECT_EQ(Description(info, "040904B0"), std::string("ORMEL plug-in: ") + GetParam().englishTitle);
    EXPECT_EQ(Description(info, "041104B0"), std::string("ORMEL プラグイン: ") + GetParam().japaneseTitle);
}

// The version adds a resource type and nothing else: string 1 and the
// dialog stay as the host finds them, in English and Japanese alone.
TEST_P(DeliverableDll, KeepsItsTitleAndDialogBesideTheVersion) {
    std::multiset<std::string> found;
    for (const pe::Resource& resource : dll_.resources)
        found.insert(resource.type + " " + resource.name + " " + std::to_string(resource.language));
    std::multiset<std::string> expected = {"#6 #1 1033", "#6 #1 1041", "#16 #1 1033"};
    if (GetParam().hasOptions) {
        expected.insert("#5 SAMPLEDLG 1033");
        expected.insert("#5 SAMPLEDLG 1041");
    }
    EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(Win32Build, DeliverableDll, testing::ValuesIn(kRoster),
                         [](const testing::TestParamInfo<RosterPlugin>& info) {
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

// The system's own DLLs only: the C runtime, windows and dialogs for the
// plug-ins, and COM for the imaging component's PNG and JPEG codecs.
TEST(HostExecutable, ImportsTheSystemDllsOnly) {
    const std::string path = std::string(ORMEL_WIN32_BIN) + "/ormel-host.exe";
    pe::PeFile host;
    ASSERT_NO_THROW(host = pe::ReadPeFile(path)) << path;
    std::set<std::string> imported;
    for (const pe::ImportedDll& dll : host.imports) imported.insert(Upper(dll.name));
    EXPECT_EQ(imported, (std::set<std::string>{"GDI32.DLL", "KERNEL32.DLL", "MSVCRT.DLL", "OLE32.DLL", "USER32.DLL"}));
}

TEST(HostExecutable, CarriesTheVersion) {
    const std::string path = std::string(ORMEL_WIN32_BIN) + "/ormel-host.exe";
    pe::PeFile host;
    ASSERT_NO_THROW(host = pe::ReadPeFile(path)) << path;
    const pe::VersionInfo info = VersionOf(host, pe::kFileTypeProgram, "ormel-host.exe");
    EXPECT_EQ(Description(info, "040904B0"), "ormel-host: runs ORMEL plug-ins over image files");
    EXPECT_EQ(Description(info, "041104B0"), "ormel-host: ORMEL プラグインを画像ファイルに適用する");
}

}  // namespace
