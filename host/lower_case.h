// Names that the host compares without regard to case: extensions, plug-in
// names, labels.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

inline std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
