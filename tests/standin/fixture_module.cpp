// The loader tests' module: the fixture resources and an entry point that
// hands every call to the test program, which decides the answer.
#include "platform/win32.h"

extern "C" BOOL FixtureEntryPoint(HINSTANCE instance, DWORD reason);

ORMEL_EXPORT BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID) {
    return FixtureEntryPoint(instance, reason);
}
