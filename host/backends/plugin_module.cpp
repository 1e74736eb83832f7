/*
 * Turns what the user typed into a loaded module with its entry points resolved. LocatePlugin
 * tries the cheap readings first: an existing file, then a file name beside the executable, and
 * only then the titles, which means loading the modules there one by one. LoadPlugin takes the
 * path found and resolves the two exports a plug-in must have; AskTitle and FindFilterOption work
 * on the PluginModule it returns. The function pointers are valid only while that struct's module
 * handle is held.
 */
#include "host/backends/plugin_module.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "host/backends/backend.h"
#include "host/file_names.h"
#include "host/host_error.h"
#include "host/lower_case.h"
#include "host/nearest_name.h"

namespace fs = std::filesystem;

bool HasPluginSuffix(const fs::path& path) {
    return LowerCase(NameOf(path.extension())) == LowerCase(backend::kPluginSuffix);
}

// The deliverable names of the modules beside the executable, by their
// names in lower case.
static std::map<std::string, fs::path> ModulesBesideHost() {
    std::map<std::string, fs::path> modules;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty map instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(backend::ExecutableDirectory(), error))
        if (entry.is_regular_file(error) && HasPluginSuffix(entry.path()))
            modules.emplace(LowerCase(NameOf(entry.path().stem())), entry.path());
    return modules;
}

// The English menu titles of the modules beside the executable, by module.
static std::map<std::string, fs::path> TitlesBesideHost(
    const std::map<std::string, fs::path>& modules) {
    std::map<std::string, fs::path> titles;
    for (const auto& [name, path] : modules) {
        // Held for this turn of the loop only, so the module is unloaded again before the next is
        // loaded. A file that does not load is passed over and does not spoil the search.
        const ModuleHandle module(backend::LoadModule(fs::absolute(path)));
        if (!module) continue;
        if (const std::optional<std::string> title = backend::EnglishTitle(module.get()))
            titles.emplace(*title, path);
    }
    return titles;
}

fs::path LocatePlugin(const std::string& plugin) {
    const fs::path given = PathOf(plugin);
    // A name that the system cannot look up (too long, say) names no module.
    std::error_code error;
    if (fs::is_regular_file(given, error)) return given;
    const bool hasSuffix = HasPluginSuffix(given);
    if (given.has_parent_path()) {
        // The extension is appended, not substituted: "dir/a.b" is tried as "dir/a.b" plus the
        // extension.
        fs::path withSuffix = given;
        withSuffix += backend::kPluginSuffix;
        if (!hasSuffix && fs::is_regular_file(withSuffix, error)) return withSuffix;
        throw HostError("unknown plug-in: " + plugin);
    }
    // The stem is taken only when the plug-in extension is there, so a dot elsewhere in the name
    // is kept.
    const std::string name = LowerCase(hasSuffix ? NameOf(given.stem()) : plugin);
    const std::map<std::string, fs::path> modules = ModulesBesideHost();
    if (const auto found = modules.find(name); found != modules.end()) return found->second;

    // A filter's English title, in any case: "Posterize", "hue->color".
    const std::map<std::string, fs::path> titles = TitlesBesideHost(modules);
    std::vector<std::string> names;
    for (const auto& [title, path] : titles) {
        if (LowerCase(title) == LowerCase(plugin)) return path;
        names.push_back(title);
    }
    // The stem of the path rather than the key, so that a suggestion shows the file's own case.
    for (const auto& [key, path] : modules) names.push_back(NameOf(path.stem()));
    if (const std::optional<std::string> nearest = NearestName(plugin, names))
        throw HostError("unknown plug-in: " + plugin + " (did you mean " + *nearest + "?)");
    throw HostError("unknown plug-in: " + plugin);
}

template <typename Function>
static Function Export(HMODULE module, const char* name) {
    // A missing export stays null through the casts; the callers test for it.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

PluginModule LoadPlugin(const fs::path& path) {
    // An absolute path keeps the system from searching its library folders.
    ModuleHandle module(backend::LoadModule(fs::absolute(path)));
    if (!module) throw HostError(NameOf(path) + ": not a plug-in (it does not load)");
    // The handle moves in before the lookups, so a throw below unloads the module.
    PluginModule plugin{path, std::move(module), nullptr, nullptr};
    plugin.getTitle = Export<decltype(plugin.getTitle)>(plugin.module.get(), "FilterGetTitle");
    plugin.proc = Export<decltype(plugin.proc)>(plugin.module.get(), "FilterProc");
    if (!plugin.getTitle) throw HostError(NameOf(path) + ": not a plug-in (no FilterGetTitle)");
    if (!plugin.proc) throw HostError(NameOf(path) + ": not a plug-in (no FilterProc)");
    return plugin;
}

PluginTitle AskTitle(const PluginModule& plugin) {
    std::array<char, 256> title{};
    PluginTitle answer{};
    answer.result = plugin.getTitle(0, title.data(), &answer.hasOptions, &answer.kind);
    // When no zero was written, find stops at the end and all 256 bytes are taken.
    answer.bytes.assign(title.data(), std::find(title.begin(), title.end(), '\0'));
    return answer;
}

FilterOptionProc FindFilterOption(const PluginModule& plugin) {
    const auto filterOption = Export<FilterOptionProc>(plugin.module.get(), "FilterOption");
    if (!filterOption) throw HostError(NameOf(plugin.path) + ": has no options (no FilterOption)");
    return filterOption;
}
