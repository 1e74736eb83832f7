// Plug-in modules: a native plug-in is a shared object that carries its
// compiled .res image between OrmelResources and OrmelResourcesEnd.
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <map>
#include <memory>

#include "platform/standin/standin.h"

typedef BOOL (*EntryPoint)(HINSTANCE instance, DWORD reason, LPVOID reserved);

struct StandinModule {
    void* library;
    EntryPoint entryPoint;
    std::vector<uint8_t> resources;
    // LoadLibraryA calls not yet matched by FreeLibrary.
    int loadCount;
};

// Loaded modules by their dlopen handle, which names a file once however
// often it is opened.
static std::map<void*, std::unique_ptr<StandinModule>>& Modules() {
    static std::map<void*, std::unique_ptr<StandinModule>> modules;
    return modules;
}

static StandinModule* FindModule(HMODULE module) {
    for (const auto& [library, loaded] : Modules())
        if (loaded.get() == module) return loaded.get();
    return nullptr;
}

// A symbol that the library itself defines. dlsym also searches the
// library's dependencies, but a DLL exports only its own.
static void* OwnSymbol(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    link_map* map = nullptr;
    Dl_info found;
    if (!symbol || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !dladdr(symbol, &found) ||
        std::strcmp(found.dli_fname, map->l_name) != 0)
        return nullptr;
    return symbol;
}

extern "C" HMODULE LoadLibraryA(LPCSTR fileName) {
    if (!fileName) return nullptr;
    void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    const auto known = Modules().find(library);
    if (known != Modules().end()) {
        // dlopen counted this open too; FreeLibrary closes once per load.
        ++known->second->loadCount;
        return known->second.get();
    }
    const auto* begin = static_cast<const uint8_t*>(OwnSymbol(library, "OrmelResources"));
    const auto* end = static_cast<const uint8_t*>(OwnSymbol(library, "OrmelResourcesEnd"));
    const auto entryPoint = reinterpret_cast<EntryPoint>(OwnSymbol(library, "_DllMainCRTStartup"));
    if (!begin || !end || end < begin || !entryPoint) {
        dlclose(library);
        return nullptr;
    }
    auto module = std::make_unique<StandinModule>(
        StandinModule{library, entryPoint, std::vector<uint8_t>(begin, end), 1});
    StandinModule* loaded = module.get();
    Modules().emplace(library, std::move(module));
    // As the Windows loader does, once per process; a module that refuses is
    // told to detach and unloaded again.
    if (!entryPoint(loaded, DLL_PROCESS_ATTACH, nullptr)) {
        entryPoint(loaded, DLL_PROCESS_DETACH, nullptr);
        Modules().erase(library);
        dlclose(library);
        return nullptr;
    }
    return loaded;
}

extern "C" FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    StandinModule* loaded = FindModule(module);
    // Export ordinals exist only in the DLLs; natively every lookup is by name.
    if (!loaded || uintptr_t(name) <= 0xFFFF) return nullptr;
    return reinterpret_cast<FARPROC>(OwnSymbol(loaded->library, name));
}

extern "C" BOOL FreeLibrary(HMODULE module) {
    StandinModule* loaded = FindModule(module);
    if (!loaded) return FALSE;
    void* library = loaded->library;
    if (--loaded->loadCount == 0) {
        loaded->entryPoint(loaded, DLL_PROCESS_DETACH, nullptr);
        Modules().erase(library);
    }
    dlclose(library);
    return TRUE;
}

namespace standin {

const std::vector<uint8_t>& ModuleResources(HMODULE module) {
    static const std::vector<uint8_t> none;
    const StandinModule* loaded = FindModule(module);
    return loaded ? loaded->resources : none;
}

}  // namespace standin
