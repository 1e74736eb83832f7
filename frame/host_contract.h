// What every deliverable shares with the host: its types and the exports.
#pragma once

#include "platform/win32.h"

// The host's record of the image size; read-only to the plug-in.
struct ImageExtent {
    int32_t width;
    int32_t height;
};

// The host's row callback: (row, first column, last column, buffer, -1): the
// plug-in passes -1 as the last argument, always.
typedef int32_t(ORMEL_CDECL* RowProc)(int32_t row, int32_t firstColumn, int32_t lastColumn,
                                       void* buffer, int32_t minusOne);

// The window message that carries progress to the host window.
constexpr UINT kProgressMessage = WM_USER;
constexpr WPARAM kProgressRunning = 3;
constexpr WPARAM kProgressDone = 0;

// The kind value that FilterGetTitle reports for every deliverable.
constexpr int32_t kFilterKind = 10;

ORMEL_EXPORT int32_t ORMEL_CDECL FilterGetTitle(int32_t ignored, char* title, int32_t* hasOptions,
                                                int32_t* kind);
ORMEL_EXPORT int32_t ORMEL_CDECL FilterProc(HWND progressWindow, const ImageExtent* extent,
                                            RowProc* putRow, RowProc* getRow,
                                            const char* settingsDir);
ORMEL_EXPORT int32_t ORMEL_CDECL FilterOption(HWND parent, const char* settingsDir);
ORMEL_EXPORT BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved);

// The DLL's own instance handle, recorded by the entry point.
extern HINSTANCE ModuleInstance;
