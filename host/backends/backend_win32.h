// What the Windows back-end's sources share among themselves.
#pragma once

#include <string>

#include "platform/win32.h"

namespace backend {

// The host's strings are UTF-8; the system's wide calls take UTF-16.
std::string WideToUtf8(const std::wstring& wide);
std::wstring Utf8ToWide(const std::string& utf8);

// The running executable's path, however long.
std::wstring ModulePath();

// Points the module's import of `function` from `library` at `replacement`.
void PatchImport(HMODULE module, const char* library, const char* function, void* replacement);

}  // namespace backend
