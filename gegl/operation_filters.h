// Every plug-in's descriptor, as the operations read them.
#pragma once

// The descriptors before GLib: the platform's TRUE and FALSE are defined
// outright, GLib's only where none is.
#include "roster/ormel_filters.h"
#include "gegl/operation.h"

// Line Pattern's lines depend on the column: a part of a row starts at its own.
template <>
inline void RowFromColumn<LinePatternFilter>(const LinePatternRun& run, int32_t x, int32_t y, int32_t width,
                                              uint8_t* pixels) {
    LinePatternRowFrom(run, x, y, width, pixels);
}
