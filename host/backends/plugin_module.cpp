#include "host/backends/plugin_module.h"

#include <algorithm>
#include <array>
#include <map>
#include <system_error>
#include <vector>

#include "host/backends/backend.h"
#include "host/file_names.h"
#include "host/host_error.h"
#include "host/lower_case.h"

namespace fs = std::filesystem;

bool HasPluginSuffix(const fs::path& path) {
    return LowerCase(NameOf(path.extension())) == LowerCase(backend::kPluginSuffix);
}

// The deliverable names of the modules beside the executable, by their
// names in lower case.
static std::map<std::string, fs::path> ModulesBesideHost() {
    std::map<std::string, fs::path> modules;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(backend::ExecutableDirectory(), error))
        if (entry.is_regular_file(error) && HasPluginSuffix(entry.path()))
            modules.emplace(LowerCase(NameOf(entry.path().stem())), entry.path());
    return modules;
}

// Edits (insert, delete, replace one character) from a to b.
static size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

fs::path LocatePlugin(const std::string& plugin) {
    const fs::path given = PathOf(plugin);
    if (fs::is_regular_file(given)) return given;
    const bool hasSuffix = HasPluginSuffix(given);
    if (given.has_parent_path()) {
        fs::path withSuffix = given;
        withSuffix += backend::kPluginSuffix;
        if (!hasSuffix && fs::is_regular_file(withSuffix)) return withSuffix;
        throw HostError("unknown plug-in: " + plugin);
    }
    const std::string name = LowerCase(hasSuffix ? NameOf(given.stem()) : plugin);
    const std::map<std::string, fs::path> modules = ModulesBesideHost();
    if (const auto found = modules.find(name); found != modules.end()) return found->second;

    const fs::path* nearest = nullptr;
    size_t nearestDistance = std::max<size_t>(2, name.size() / 3) + 1;
    for (const auto& [key, path] : modules)
        if (const size_t distance = EditDistance(name, key); distance < nearestDistance) {
            nearest = &path;
            nearestDistance = distance;
        }
    if (nearest)
        throw HostError("unknown plug-in: " + plugin + " (did you mean " +
                        NameOf(nearest->stem()) + "?)");
    throw HostError("unknown plug-in: " + plugin);
}

std::string SettingsFileNameOf(const fs::path& module) {
    return LowerCase(NameOf(module.stem())) + ".dat";
}

template <typename Function>
static Function Export(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

PluginModule LoadPlugin(const fs::path& path) {
    // An absolute path keeps the system from searching its library folders.
    ModuleHandle module(backend::LoadModule(fs::absolute(path)));
    if (!module) throw HostError(NameOf(path) + ": not a plug-in (it does not load)");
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
    answer.bytes.assign(title.data(), std::find(title.begin(), title.end(), '\0'));
    return answer;
}

FilterOptionProc FindFilterOption(const PluginModule& plugin) {
    const auto filterOption = Export<FilterOptionProc>(plugin.module.get(), "FilterOption");
    if (!filterOption) throw HostError(NameOf(plugin.path) + ": has no options (no FilterOption)");
    return filterOption;
}
