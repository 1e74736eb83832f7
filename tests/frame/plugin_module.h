// A plug-in loaded through the stand-in loader, as a host loads it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "frame/host_contract.h"
#include "platform/standin/standin.h"

// Loads a plug-in by path and looks up its exports by name, typed from the host contract's
// declarations so that tests call them through pointers. An export the plug-in lacks leaves its
// pointer null, and the caller releases the module with FreeLibrary.
struct PluginModule {
    HMODULE module = nullptr;
    decltype(&FilterGetTitle) getTitle = nullptr;
    decltype(&FilterProc) proc = nullptr;
    decltype(&FilterOption) option = nullptr;
    decltype(&_DllMainCRTStartup) entry = nullptr;
};

inline PluginModule LoadPlugin(const std::string& path) {
    PluginModule p;
    p.module = LoadLibraryA(path.c_str());
    // Fails the test without ending it.
    EXPECT_NE(p.module, nullptr) << path;
    if (!p.module) return p;
    p.getTitle = reinterpret_cast<decltype(&FilterGetTitle)>(GetProcAddress(p.module, "FilterGetTitle"));
    p.proc = reinterpret_cast<decltype(&FilterProc)>(GetProcAddress(p.module, "FilterProc"));
    p.option = reinterpret_cast<decltype(&FilterOption)>(GetProcAddress(p.module, "FilterOption"));
    p.entry = reinterpret_cast<decltype(&_DllMainCRTStartup)>(GetProcAddress(p.module, "_DllMainCRTStartup"));
    return p;
}
