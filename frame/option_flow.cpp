#include "frame/host_contract.h"
#include "frame/option_dialog.h"
#include "frame/settings.h"

ORMEL_EXPORT int32_t ORMEL_CDECL FilterOption(HWND parent, const char* settingsDir) {
    LoadSettings(settingsDir);
    const INT_PTR result =
        DialogBoxParamA(ModuleInstance, "sampledlg", parent, OptionDialog, 0);
    // -1: the dialog could not be shown, so nothing was confirmed.
    if (result > 0) SaveSettings(settingsDir);
    return 1;
}
