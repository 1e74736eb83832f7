// The exports of a plug-in loaded through the stand-in loader, as a host loads it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "frame/host_contract.h"
#include "platform/standin/standin.h"

// Loads a plug-in and gathers its exports as pointers typed from the contract's declarations, so
// tests call them as a host would. The caller owns the module and must release it with
// FreeLibrary; the pointers are usable only until then.
struct PluginExports {
    HMODULE module = nullptr;
    decltype(&FilterGetTitle) getTitle = nullptr;
    decltype(&FilterProc) proc = nullptr;
    decltype(&FilterOption) option = nullptr;
    decltype(&_DllMainCRTStartup) entry = nullptr;
};

inline PluginExports LoadPlugin(const std::string& path) {
    PluginExports p;
    p.module = LoadLibraryA(path.c_str());
    EXPECT_NE(p.module, nullptr) << path;
    // A failed load does not end the test here, so callers must check for null pointers.
    if (!p.module) return p;
    p.getTitle = reinterpret_cast<decltype(&FilterGetTitle)>(GetProcAddress(p.module, "FilterGetTitle"));
    p.proc = reinterpret_cast<decltype(&FilterProc)>(GetProcAddress(p.module, "FilterProc"));
    p.option = reinterpret_cast<decltype(&FilterOption)>(GetProcAddress(p.module, "FilterOption"));
    p.entry = reinterpret_cast<decltype(&_DllMainCRTStartup)>(GetProcAddress(p.module, "_DllMainCRTStartup"));
    return p;
}
