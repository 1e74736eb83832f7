// Finding, loading and asking a plug-in module.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>

#include "frame/host_contract.h"

struct ModuleUnloader {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using ModuleHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleUnloader>;

struct PluginModule {
    std::filesystem::path path;
    ModuleHandle module;
    decltype(&FilterGetTitle) getTitle;
    decltype(&FilterProc) proc;
};

// What FilterGetTitle reported.
struct PluginTitle {
    // The bytes written into the title buffer, up to the terminating zero.
    std::string bytes;
    int32_t hasOptions;
    int32_t kind;
    int32_t result;
};

// A path to a module file, or a deliverable name such as ORMEL_01 (any case,
// with or without the build's extension) or a filter's English title
// (Posterize, any case) that names a module beside the host's executable.
// Throws HostError when there is none, suggesting the nearest name or title
// beside the executable.
std::filesystem::path LocatePlugin(const std::string& plugin);

// Whether the file name ends in the build's plug-in extension, in any case.
bool HasPluginSuffix(const std::filesystem::path& path);

// Throws HostError when the file does not load or lacks FilterGetTitle or
// FilterProc.
PluginModule LoadPlugin(const std::filesystem::path& path);

PluginTitle AskTitle(const PluginModule& plugin);

using FilterOptionProc = decltype(&FilterOption);

// Throws HostError when the plug-in has no FilterOption.
FilterOptionProc FindFilterOption(const PluginModule& plugin);
