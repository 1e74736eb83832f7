/*
 * Replaces files by way of a temporary in the target's own folder, renamed over the target once
 * its data is on the disk. WriteThroughNewFile runs the whole sequence: CreateFileBeside, the
 * caller's writing, then CommitNewFile, or DiscardNewFile when the writing throws. From its
 * creation until it is renamed or deleted, such a temporary is entered in a fixed table, which
 * DeleteTemporaries walks when a signal ends the run. CreateTemporaryFolder makes its folder
 * without entering it there.
 */
#include "host/files/whole_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <set>
#include <system_error>

#include "host/file_names.h"
#include "host/host_error.h"
#include "host/files/system_calls.h"

namespace fs = std::filesystem;

// The clock and an address make names that other processes are unlikely to
// hold; exclusive creation tells when one does.
static uint64_t NameSeed() {
    // Only the address of this local is used, never its value.
    const int marker = 0;
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           uint64_t(reinterpret_cast<uintptr_t>(&marker));
}

// A temporary of the form WriteThroughNewFile makes: ".NAME.DIGITS.partial".
static bool IsOurTemporaryName(const fs::path::string_type& name) {
    const fs::path::string_type ending = fs::path(".partial").native();
    // The shortest name that passes has a dot, one character, a dot and one digit before the
    // ending.
    if (name.size() < 1 + 1 + 1 + 1 + ending.size() || name[0] != '.' ||
        name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
        return false;
    size_t at = name.size() - ending.size();
    const size_t digitsEnd = at;
    while (at > 0 && name[at - 1] >= '0' && name[at - 1] <= '9') --at;
    // For ".a.png.123.partial", digitsEnd is 10 and the scan stops at 7, just after a dot, so the
    // name matches. Ten digits are the most that a remainder of 1000000007 can have, and at >= 3
    // leaves room for a NAME of at least one character.
    return at < digitsEnd && digitsEnd - at <= 10 && at >= 3 && name[at - 1] == '.';
}

// Temporaries of ours that a killed run left in `folder` an hour or more
// ago: regular files only, never through links. A write still going on
// touches its temporary far more often than that. Each folder is looked
// through once a process: a batch writes hundreds of outputs into one.
static void RemoveStaleTemporaries(const fs::path& folder) {
    static std::set<fs::path> lookedThrough;
    std::error_code error;
    const fs::path absolute = fs::absolute(folder, error);
    // insert reports false for a folder already in the set. The absolute form lets two spellings
    // relative to the current folder count as one; the name as given stands in when it cannot be
    // made.
    if (!lookedThrough.insert(error ? folder : absolute).second) return;
    error.clear();
    const auto stale = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (!IsOurTemporaryName(entry->path().filename().native()) || !IsPlainFile(entry->path())) continue;
        std::error_code ignored;
        const fs::file_time_type written = fs::last_write_time(entry->path(), ignored);
        // A file whose time cannot be read is left alone, and a failed removal does not stop the
        // new file from being written.
        if (!ignored && written < stale) fs::remove(entry->path(), ignored);
    }
}

static std::string Reason(int error) { return error ? std::string(" (") + std::strerror(error) + ")" : ""; }

NewFile CreateFileBeside(const fs::path& path, const std::string& what) {
    // A bare file name has an empty parent path, which could not be listed, so the current folder
    // is named outright. Staying in the target's folder also keeps the later rename within one
    // directory.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    RemoveStaleTemporaries(folder);
    const uint64_t seed = NameSeed();
    for (uint64_t attempt = 0; attempt < 100; ++attempt) {
        fs::path name = ".";
        name += path.filename();
        name += ".";
        name += std::to_string((seed + attempt) % 1000000007);
        name += ".partial";
        const fs::path partial = folder / name;
        // Cleared so that a failure that sets no errno is not explained by an older one.
        errno = 0;
        if (std::FILE* file = CreateNewFile(partial)) {
            RememberTemporary(partial, false);
            return {path, partial, file};
        }
        // Only a taken name is worth another number; a full disk or a refused folder would fail
        // the same way each time.
        if (errno != EEXIST) throw HostError(NameOf(path) + ": " + what + Reason(errno));
    }
    throw HostError(NameOf(path) + ": " + what + " (no free temporary name)");
}

void DiscardNewFile(NewFile& file) {
    // Closed first: Windows deletes no file that is still open.
    if (file.file) std::fclose(file.file);
    // Null marks the stream as closed, so that neither a second discard nor DiscardedUncommitted
    // closes it again.
    file.file = nullptr;
    std::error_code ignored;
    fs::remove(file.partial, ignored);
    ForgetTemporary(file.partial);
}

void CommitNewFile(NewFile& file, const std::string& what) {
    errno = 0;
    // Through to the disk before the rename, so that a crash leaves the old
    // file or the new one, never an empty one under its name.
    const bool flushed = std::fflush(file.file) == 0 && !std::ferror(file.file) && FlushToDisk(file.file) &&
                         TakeModeOf(file.path, file.file, file.partial);
    // Saved at once, since fclose may overwrite errno.
    const int flushError = errno;
    const bool closed = std::fclose(file.file) == 0;
    const int closeError = errno;
    // Cleared before the rename, so that the DiscardNewFile below only deletes the temporary and
    // does not close it twice.
    file.file = nullptr;
    std::error_code error;
    if (flushed && closed) fs::rename(file.partial, file.path, error);
    if (!flushed || !closed || error) {
        DiscardNewFile(file);
        throw HostError(NameOf(file.path) + ": " + what +
                        (error ? " (" + error.message() + ")" : Reason(flushError ? flushError : closeError)));
    }
    // Forgotten only after the rename: a signal in between finds nothing under the old name, while
    // forgetting sooner could leave the temporary behind.
    ForgetTemporary(file.partial);
}

void WriteThroughNewFile(const fs::path& path, const std::string& what,
                         const std::function<void(std::FILE*)>& write) {
    NewFile file = CreateFileBeside(path, what);
    try {
        write(file.file);
    } catch (...) {
        DiscardNewFile(file);
        throw;
    }
    CommitNewFile(file, what);
}

void WriteWholeFile(const fs::path& path, const std::vector<uint8_t>& bytes, const std::string& what) {
    WriteThroughNewFile(path, what, [&](std::FILE* file) {
        // A short write is not checked here; it sets the stream's error flag, which CommitNewFile
        // tests before it renames.
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    });
}

void CreateFolders(const std::string& folder, const std::string& what) {
    std::error_code error;
    fs::create_directories(PathOf(folder), error);
    if (error) throw HostError(folder + ": " + what + " (" + error.message() + ")");
}

fs::path CreateTemporaryFolder() {
    const uint64_t seed = NameSeed();
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) throw HostError("no temporary folder: " + error.message());
    for (uint64_t attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder = base / ("ormel-host-" + std::to_string((seed + attempt) % 1000000007));
        // False without an error means that the folder already exists, so the next number is
        // tried; an error ends the loop.
        if (fs::create_directory(folder, error)) return folder;
        if (error) break;
    }
    throw HostError(NameOf(base) + ": cannot create a temporary folder" +
                    (error ? " (" + error.message() + ")" : std::string()));
}

namespace {

struct Temporary {
    // Set once the name is whole, cleared before it changes.
    std::atomic<bool> kept;
    bool folder;
    fs::path::value_type name[4096];
};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler reads the table");

Temporary Temporaries[4];

}  // namespace

void RememberTemporary(const fs::path& path, bool folder) {
    const fs::path::string_type& name = path.native();
    for (Temporary& temporary : Temporaries) {
        // A name needs room for its closing zero, so 4095 characters is the longest kept. A longer
        // name, or a fifth temporary, is passed over silently and is then not deleted on a signal.
        if (temporary.kept.load() || name.size() >= std::size(temporary.name)) continue;
        std::copy(name.begin(), name.end(), temporary.name);
        temporary.name[name.size()] = 0;
        temporary.folder = folder;
        temporary.kept.store(true);
        return;
    }
}

void ForgetTemporary(const fs::path& path) {
    // Matches the exact spelling that was remembered, and frees the slot by its flag alone.
    for (Temporary& temporary : Temporaries)
        if (temporary.kept.load() && path.native() == temporary.name) temporary.kept.store(false);
}

void DeleteTemporaries() {
    // The system removes only empty folders, so files go in a first pass, whatever order the slots
    // were filled in.
    for (const bool folders : {false, true})
        for (const Temporary& temporary : Temporaries)
            if (temporary.kept.load() && temporary.folder == folders)
                DeleteAtOnce(temporary.name, temporary.folder);
}
