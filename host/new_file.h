// Opening files by the platform's own calls, so that names in any language
// and exclusive creation work on both builds.
#pragma once

#include <cstdio>
#include <filesystem>

// The file opened to read in binary mode, or null.
std::FILE* OpenFileToRead(const std::filesystem::path& path);

// A file created for writing in binary mode only if no file, folder or link
// of that name exists (O_EXCL, CREATE_NEW), or null; errno is EEXIST when
// the name was taken.
std::FILE* CreateNewFile(const std::filesystem::path& path);
