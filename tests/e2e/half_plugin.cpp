// A module that loads like a plug-in and answers FilterGetTitle, but has no
// FilterProc: the host must refuse it.
#include "frame/host_contract.h"

ORMEL_EXPORT BOOL WINAPI _DllMainCRTStartup(HINSTANCE, DWORD, LPVOID) { return TRUE; }

ORMEL_EXPORT int32_t ORMEL_CDECL FilterGetTitle(int32_t, char* title, int32_t* hasOptions,
                                                int32_t* kind) {
    title[0] = 'H';
    title[1] = 0;
    *hasOptions = 0;
    *kind = kFilterKind;
    return 1;
}
