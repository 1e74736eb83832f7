/*
 * Finds a plug-in's file, loads it and looks up its functions by name. LocatePlugin turns the
 * user's word into a path, and LoadPlugin turns that into a PluginModule with both required
 * functions present. AskTitle and FindFilterOption work on such a module, whose function pointers
 * hold only while it stays loaded.
 */
#include "host/plugin_module.h"

#include <algorithm>
#include <array>

#include "host/backend.h"
#include "host/host_error.h"

namespace fs = std::filesystem;

fs::path LocatePlugin(const std::string& plugin) {
    const fs::path given(plugin);
    if (fs::is_regular_file(given)) return given;
    // A bare name is also looked for beside the executable, with the suffix added; a name with a
    // folder is taken literally.
    if (!given.has_parent_path()) {
        const fs::path beside = backend::ExecutableDirectory() / (plugin + backend::kPluginSuffix);
        if (fs::is_regular_file(beside)) return beside;
    }
    throw HostError("unknown plug-in: " + plugin);
}

template <typename Function>
static Function Export(HMODULE module, const char* name) {
    // The step through void* lets one function pointer type become another without a compiler
    // warning. A missing export stays null for the caller to test.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

PluginModule LoadPlugin(const fs::path& path) {
    // An absolute path keeps the system from searching its library folders.
    const std::string absolute = fs::absolute(path).string();
    ModuleHandle module(LoadLibraryA(absolute.c_str()));
    if (!module) throw HostError(path.string() + ": not a plug-in (it does not load)");
    PluginModule plugin{path, std::move(module), nullptr, nullptr};
    plugin.getTitle = Export<decltype(plugin.getTitle)>(plugin.module.get(), "FilterGetTitle");
    plugin.proc = Export<decltype(plugin.proc)>(plugin.module.get(), "FilterProc");
    if (!plugin.getTitle) throw HostError(path.string() + ": not a plug-in (no FilterGetTitle)");
    if (!plugin.proc) throw HostError(path.string() + ": not a plug-in (no FilterProc)");
    return plugin;
}

PluginTitle AskTitle(const PluginModule& plugin) {
    std::array<char, 256> title{};
    PluginTitle answer{};
    answer.result = plugin.getTitle(0, title.data(), &answer.hasOptions, &answer.kind);
    // The title ends at its first zero, or after all 256 bytes when there is none.
    answer.bytes.assign(title.data(), std::find(title.begin(), title.end(), '\0'));
    return answer;
}

// Looked up on demand, because a plug-in without this function still loads and runs.
FilterOptionProc FindFilterOption(const PluginModule& plugin) {
    const auto filterOption = Export<FilterOptionProc>(plugin.module.get(), "FilterOption");
    if (!filterOption) throw HostError(plugin.path.string() + ": has no options (no FilterOption)");
    return filterOption;
}
