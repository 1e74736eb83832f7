// The GEGL module: GEGL loads it from its plug-in folders and registers
// every filter's operation.
#include "gegl/operation_filters.h"
#include "gegl/operation.h"
#include "operations.h"

#include <gegl-plugin.h>

static const GeglModuleInfo ModuleInfo = {GEGL_MODULE_ABI_VERSION};

extern "C" G_MODULE_EXPORT const GeglModuleInfo* gegl_module_query(GTypeModule*) { return &ModuleInfo; }

extern "C" G_MODULE_EXPORT gboolean gegl_module_register(GTypeModule* module) {
    for (const OperationFacts& facts : kOperations) RegisterOperation(module, facts);
    return TRUE;
}
