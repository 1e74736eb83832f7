// Files that the host writes whole: a new temporary file beside the target is
// written first and then renamed over it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Creates a temporary file of a new name in `path`'s folder (never opening
// an existing file or link), hands it to `write`, flushes it to the disk,
// gives it the mode of the file it replaces, closes it and renames it over
// `path`. Temporaries of this form that a killed run left in the folder an
// hour or more ago are deleted first. On any failure, a HostError from
// `write` or "PATH: WHAT (reason)", the temporary is closed and deleted and
// the former file, if any, is left as it was.
void WriteThroughNewFile(const std::filesystem::path& path, const std::string& what,
                         const std::function<void(std::FILE*)>& write);

// The same in steps, for a file written over a whole run: the temporary
// beside `path`, remembered for a signal to delete.
struct NewFile {
    std::filesystem::path path;
    std::filesystem::path partial;
    std::FILE* file;
};
NewFile CreateFileBeside(const std::filesystem::path& path, const std::string& what);
// Flushes, closes and renames the temporary over `path`, or throws
// "PATH: WHAT (reason)" having deleted it.
void CommitNewFile(NewFile& file, const std::string& what);
// Closes and deletes the temporary, leaving the former file as it was.
void DiscardNewFile(NewFile& file);

// Discards the file, unless it was committed, when it goes.
struct DiscardedUncommitted {
    NewFile& file;
    explicit DiscardedUncommitted(NewFile& kept) : file(kept) {}
    DiscardedUncommitted(const DiscardedUncommitted&) = delete;
    DiscardedUncommitted& operator=(const DiscardedUncommitted&) = delete;
    ~DiscardedUncommitted() {
        if (file.file) DiscardNewFile(file);
    }
};

void WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                    const std::string& what);

// Creates `folder` (a name in UTF-8) and the folders above it that are
// missing; throws HostError "FOLDER: WHAT (REASON)" when it cannot.
void CreateFolders(const std::string& folder, const std::string& what);

// A new empty folder of this process's own in the system's temporary folder;
// throws HostError when none can be made.
std::filesystem::path CreateTemporaryFolder();

// The temporaries that a signal deletes before the host ends: a file, or a
// folder once the files in it are gone, remembered until forgotten. The
// table is small and fixed (a run holds four at most: its settings folder
// and record, and the temporaries of OUT and of the trace), so that the
// deleting reads nothing but it.
void RememberTemporary(const std::filesystem::path& path, bool folder);
void ForgetTemporary(const std::filesystem::path& path);

// Deletes every temporary remembered, files first; makes only the calls that
// a signal handler may make.
void DeleteTemporaries();
