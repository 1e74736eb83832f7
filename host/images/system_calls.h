// The few calls of the operating system that the image files need: files
// opened by the platform's own calls, so that names in any language and
// exclusive creation work on both builds, and large pages for pixels.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>

// The file opened to read in binary mode, or null.
std::FILE* OpenFileToRead(const std::filesystem::path& path);

// A file created for writing in binary mode only if no file, folder or link
// of that name exists (O_EXCL, CREATE_NEW), or null; errno is EEXIST when
// the name was taken. It can be deleted while it is open.
std::FILE* CreateNewFile(const std::filesystem::path& path);

// Deletes a file, or an empty folder, in one call that a signal handler may
// make; nothing when it cannot.
void DeleteAtOnce(const std::filesystem::path::value_type* name, bool folder);

// Asks for large pages behind the memory that `bytes` at `start` will take,
// before it is first touched: a 24 Mpx image otherwise costs some 18000
// page faults. Does nothing where the system has no such request.
void AdviseLargePages(void* start, size_t bytes);
