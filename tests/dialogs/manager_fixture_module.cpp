// A module that carries the dialog manager's fixture templates.
#include "platform/win32.h"

ORMEL_EXPORT BOOL WINAPI _DllMainCRTStartup(HINSTANCE, DWORD, LPVOID) { return TRUE; }
