// What the Windows back-end's sources share among themselves.
#pragma once

#include <string>

#include "platform/win32.h"

namespace backend {

std::string WideToUtf8(const std::wstring& wide);

// Points the module's import of `function` from `library` at `replacement`.
void PatchImport(HMODULE module, const char* library, const char* function, void* replacement);

}  // namespace backend
