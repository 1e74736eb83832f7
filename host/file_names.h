// File names in the host's strings are UTF-8 on both builds: the Windows
// host takes its command line as UTF-16 and converts it. Paths are made from
// such names and named in messages through these two only; a path's own
// std::string constructor and string() use the ANSI code page on Windows,
// which cannot say most names.
#pragma once

#include <filesystem>
#include <string>

inline std::filesystem::path PathOf(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

inline std::string NameOf(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}
