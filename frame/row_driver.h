// The row-by-row loop that every row filter plugs its RowStep into.
#pragma once

#include "frame/host_contract.h"

// Transforms, in place, the width x 3 bytes of one row.
typedef void (*RowStep)(int32_t row, int32_t width, uint8_t* pixels);

// Bytes of the RowBuffer for a width, or -1 when no buffer of that width can
// be sized in signed 32-bit arithmetic (or the width is negative).
int32_t RowBufferSize(int32_t width);

int32_t RowDriver(HWND progressWindow, const ImageExtent* extent, RowProc* putRow,
                  RowProc* getRow, RowStep rowStep);
