// The few calls of the operating system that the host's files need: files
// opened by the platform's own calls, so that names in any language and
// exclusive creation work on both builds, the settings folder by the name a
// plug-in can take, and large pages for pixels.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

// The file opened to read in binary mode, or null.
std::FILE* OpenFileToRead(const std::filesystem::path& path);

// A file created for writing in binary mode only if no file, folder or link
// of that name exists (O_EXCL, CREATE_NEW), or null; errno is EEXIST when
// the name was taken. It can be deleted while it is open.
std::FILE* CreateNewFile(const std::filesystem::path& path);

// Whether the name is a regular file itself, not a link (a reparse point on
// Windows), folder or device.
bool IsPlainFile(const std::filesystem::path& path);

// Gives the new `file` at `path` what the user set on the file at `former`,
// which it is to replace: natively its permissions, on Windows its hidden
// and system attributes (a read-only file refuses to be replaced). True when
// there is no former file; false with errno set when it cannot.
bool TakeModeOf(const std::filesystem::path& former, std::FILE* file, const std::filesystem::path& path);

// Writes the file's data through to the disk (fsync, FlushFileBuffers);
// false with errno set when it cannot.
bool FlushToDisk(std::FILE* file);

// Asks the system to begin writing what the file holds so far to the disk,
// without waiting, so that FlushToDisk at its end has little left to wait
// for. Nothing where the system has no such request or the stream is no
// file.
void StartWritingToDisk(std::FILE* file);

// Deletes a file, or an empty folder, in one call that a signal handler may
// make; nothing when it cannot.
void DeleteAtOnce(const std::filesystem::path::value_type* name, bool folder);

// Asks for large pages behind the memory that `bytes` at `start` will take,
// before it is first touched: a 24 Mpx image otherwise costs some 18000
// page faults. Does nothing where the system has no such request.
void AdviseLargePages(void* start, size_t bytes);

// `folder` as a plug-in's char* calls take it, with a separator at its end
// (empty for the current folder): natively its own name. On Windows its name
// in the ANSI code page, else its short 8.3 name; a folder that has neither
// is refused with a HostError "FOLDER: reason". A folder that does not exist
// keeps its characters outside the code page as '?', which names no file,
// so that the plug-in finds nothing there, as in any missing folder.
std::string PluginFolderName(const std::filesystem::path& folder);
