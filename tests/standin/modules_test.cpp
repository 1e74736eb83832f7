/*
 * Loads shared modules through LoadLibraryA and checks load counting, attach and detach calls,
 * refusal and symbol lookup. The fixture module's entry point lands in FixtureEntryPoint, which
 * logs the call in EntryCalls and answers an attach with AttachAnswer. Both are globals that
 * outlive a test, so SetUp resets them before each one. A test that wants a refusal must set
 * AttachAnswer before loading, because the attach runs inside LoadLibraryA.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/standin/standin.h"
#include "tests/standin/test_files.h"

namespace {

struct EntryCall {
    HINSTANCE instance;
    DWORD reason;
    bool operator==(const EntryCall&) const = default;
};

std::vector<EntryCall> EntryCalls;
BOOL AttachAnswer = TRUE;

class Modules : public testing::Test {
protected:
    void SetUp() override {
        EntryCalls.clear();
        AttachAnswer = TRUE;
    }
};

}  // namespace

// The fixture module's entry point lands here.
extern "C" __attribute__((visibility("default"))) BOOL FixtureEntryPoint(HINSTANCE instance,
                                                                         DWORD reason) {
    EntryCalls.push_back({instance, reason});
    // AttachAnswer decides attaches only; a detach gets TRUE even while a test is refusing to
    // attach.
    return reason == DLL_PROCESS_ATTACH ? AttachAnswer : TRUE;
}

namespace {

TEST_F(Modules, EntryPointSeesOneAttachAndOneDetachAcrossNestedLoads) {
    HMODULE module = LoadLibraryA(FIXTURE_MODULE);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(EntryCalls, (std::vector<EntryCall>{{module, DLL_PROCESS_ATTACH}}));
    EXPECT_EQ(standin::ModuleResources(module), ReadFileBytes(FIXTURE_RES));

    // A second load finds the module loaded: same handle, no second attach.
    EXPECT_EQ(LoadLibraryA(FIXTURE_MODULE), module);
    // Two loads need two frees. This one takes the count from 2 to 1, so no detach is logged and
    // exports still resolve.
    EXPECT_EQ(FreeLibrary(module), TRUE);
    EXPECT_EQ(EntryCalls.size(), 1u);
    EXPECT_NE(GetProcAddress(module, "_DllMainCRTStartup"), nullptr);

    EXPECT_EQ(FreeLibrary(module), TRUE);
    EXPECT_EQ(EntryCalls, (std::vector<EntryCall>{{module, DLL_PROCESS_ATTACH},
                                                  {module, DLL_PROCESS_DETACH}}));
    // The handle is stale after the last free, so lookups find nothing and a further free reports
    // FALSE.
    EXPECT_EQ(GetProcAddress(module, "_DllMainCRTStartup"), nullptr);
    EXPECT_TRUE(standin::ModuleResources(module).empty());
    EXPECT_EQ(FreeLibrary(module), FALSE);
}

TEST_F(Modules, AModuleThatRefusesToAttachIsDetachedAndUnloaded) {
    AttachAnswer = FALSE;
    EXPECT_EQ(LoadLibraryA(FIXTURE_MODULE), nullptr);
    ASSERT_EQ(EntryCalls.size(), 2u);
    EXPECT_EQ(EntryCalls[0].reason, DWORD(DLL_PROCESS_ATTACH));
    // The caller got null, so the handle to compare with is known only from the logged attach.
    EXPECT_EQ(EntryCalls[1], (EntryCall{EntryCalls[0].instance, DLL_PROCESS_DETACH}));

    // Nothing of the refused load lingers: the next load attaches afresh.
    AttachAnswer = TRUE;
    HMODULE module = LoadLibraryA(FIXTURE_MODULE);
    ASSERT_NE(module, nullptr);
    // Two calls from the refused load plus one new attach make three.
    EXPECT_EQ(EntryCalls.size(), 3u);
    FreeLibrary(module);
}

TEST_F(Modules, OnlyModulesWithResourcesAndAnEntryPointLoad) {
    for (const char* path : {"/nonexistent/ORMEL_01.so", FIXTURE_RES, PLATFORM_LIBRARY}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(LoadLibraryA(path), nullptr);
    }
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_TRUE(EntryCalls.empty());
}

TEST_F(Modules, GetProcAddressFindsExportsByNameOnly) {
    HMODULE module = LoadLibraryA(ORMEL_01_MODULE);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "FilterGetTitle"), nullptr);
    EXPECT_NE(GetProcAddress(module, "FilterProc"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "FilterOption"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "LoadStringA"), nullptr);  // the module's import
    // This packs the number 1 into the pointer itself, so it must be recognised before anything
    // reads it as text.
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "FilterGetTitle"), nullptr);
    EXPECT_EQ(FreeLibrary(module), TRUE);
}

}  // namespace
