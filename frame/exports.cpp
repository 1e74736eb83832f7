/*
 * Answers the host's title query and starts a filter run, taking what differs between plug-ins
 * from Plugin. A run loads the settings, derives its values from them, then hands the host's row
 * callbacks to the padded driver or the row driver.
 */
#include "frame/host_contract.h"
#include "frame/plugin.h"

// Set before the host can call an export; the title string and the option dialog are both loaded
// through it.
HINSTANCE ModuleInstance;

ORMEL_EXPORT BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD, LPVOID) {
    ModuleInstance = instance;
    return TRUE;
}

ORMEL_EXPORT int32_t ORMEL_CDECL FilterGetTitle(int32_t, char* title, int32_t* hasOptions,
                                                int32_t* kind) {
    LoadStringA(ModuleInstance, 1, title, Plugin.titleLimit);
    *hasOptions = Plugin.dialog ? 1 : 0;
    *kind = kFilterKind;
    return 1;
}

ORMEL_EXPORT int32_t ORMEL_CDECL FilterProc(HWND progressWindow, const ImageExtent* extent,
                                            RowProc* putRow, RowProc* getRow,
                                            const char* settingsDir) {
    // This order matters: prepareRun and the padded filter's margin both read the record just
    // loaded.
    if (Plugin.loadSettings) Plugin.loadSettings(settingsDir);
    if (Plugin.prepareRun) Plugin.prepareRun();
    if (Plugin.padded)
        return Plugin.padded->drive(progressWindow, extent, putRow, getRow, *Plugin.padded);
    return RowDriver(progressWindow, extent, putRow, getRow, Plugin.rowStep);
}
