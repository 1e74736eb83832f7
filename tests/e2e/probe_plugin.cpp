// A plug-in for a 4 x 2 image that calls the host's callbacks out of range,
// with shifted columns and with odd progress values, and leaves in the image
// what the callbacks did; its option dialog has no template, so it is never
// shown.
#include <string.h>

#include "frame/host_contract.h"

static HINSTANCE Instance;

ORMEL_EXPORT BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD, LPVOID) {
    Instance = instance;
    return TRUE;
}

static INT_PTR CALLBACK NoDialog(HWND, UINT, WPARAM, LPARAM) { return 0; }

ORMEL_EXPORT int32_t ORMEL_CDECL FilterOption(HWND parent, const char*) {
    DialogBoxParamA(Instance, "sampledlg", parent, NoDialog, 0);
    return 1;
}

ORMEL_EXPORT int32_t ORMEL_CDECL FilterGetTitle(int32_t, char* title, int32_t* hasOptions,
                                                int32_t* kind) {
    strcpy(title, "Probe");
    *hasOptions = 0;
    *kind = kFilterKind;
    return 1;
}

ORMEL_EXPORT int32_t ORMEL_CDECL FilterProc(HWND window, const ImageExtent* extent,
                                            RowProc* putRow, RowProc* getRow, const char*) {
    const int32_t width = extent->width;
    const int32_t height = extent->height;
    uint8_t row[3 * 16];
    memset(row, 0xEE, sizeof row);
    SendMessageA(window, kProgressMessage, kProgressRunning, -5);
    SendMessageA(window, kProgressMessage + 1, 1, 1);

    // Rows and columns outside the image, an empty range, no buffer.
    (*getRow)(-1, 0, width - 1, row, -1);
    (*getRow)(height, 0, width - 1, row, -1);
    (*getRow)(0, width, width + 3, row, -1);
    (*getRow)(0, 2, 1, row, -1);
    (*getRow)(0, 0, width - 1, nullptr, -1);
    // Buffer pixel 0 stands for column -2: columns 0 and 1 arrive in pixels 2 and 3.
    (*getRow)(1, -2, 1, row, -1);
    (*putRow)(0, 0, width - 1, row, -1);

    const uint8_t marks[3 * 8] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Only the first two pixels land inside, in the last two columns.
    (*putRow)(1, width - 2, width + 5, const_cast<uint8_t*>(marks), -1);
    (*putRow)(-1, 0, width - 1, const_cast<uint8_t*>(marks), -1);
    (*putRow)(height, 0, width - 1, const_cast<uint8_t*>(marks), 5);
    return 1;
}
