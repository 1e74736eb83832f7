// A plug-in that marks each image with the process that ran it and the
// number of images that process has run, and that ends its process on an
// image one pixel wide: what a batch's workers are seen to do. Each mark
// fills a pixel's three bytes, so that no order of channels can move it.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "frame/host_contract.h"

static int32_t Runs = 0;

ORMEL_EXPORT BOOL WINAPI _DllMainCRTStartup(HINSTANCE, DWORD, LPVOID) { return TRUE; }

ORMEL_EXPORT int32_t ORMEL_CDECL FilterGetTitle(int32_t, char* title, int32_t* hasOptions,
                                                int32_t* kind) {
    strcpy(title, "Worker probe");
    *hasOptions = 0;
    *kind = kFilterKind;
    return 1;
}

// Row 0 of an image at least 4 pixels wide: the process id's three low
// bytes, then the count of runs.
ORMEL_EXPORT int32_t ORMEL_CDECL FilterProc(HWND, const ImageExtent* extent, RowProc* putRow,
                                            RowProc*, const char*) {
    if (extent->width == 1) abort();
    ++Runs;
    const uint32_t process = uint32_t(getpid());
    const uint8_t marks[4] = {uint8_t(process), uint8_t(process >> 8), uint8_t(process >> 16),
                              uint8_t(Runs)};
    uint8_t row[3 * 4];
    for (int i = 0; i < 12; ++i) row[i] = marks[i / 3];
    (*putRow)(0, 0, 3, row, -1);
    return 1;
}
