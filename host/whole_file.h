// Files that the host writes whole: a temporary file beside the target is
// written first and then renamed over it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Throws HostError "PATH: WHAT (reason)" when the file cannot be written;
// the former file, if any, is then left as it was and no temporary remains.
void WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                 const std::string& what);

// A new empty folder of this process's own in the system's temporary folder.
std::filesystem::path CreateTemporaryFolder();
