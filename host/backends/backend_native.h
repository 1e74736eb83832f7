// What the native back-end's sources share among themselves.
#pragma once

#include <string>

namespace backend {

std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace backend
