/*
 * Writes a file under a temporary name in the target's own folder and renames it onto the target
 * only once the stream has flushed and closed, so a failed write leaves the target as it was. A
 * NewFile goes from CreateFileBeside to CommitNewFile or DiscardNewFile, which both leave its
 * stream null. Meanwhile a fixed table holds the temporary's name, so that DeleteTemporaries can
 * remove it when a run is cut short.
 */
#include "host/images/whole_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "host/file_names.h"
#include "host/host_error.h"
#include "host/images/system_calls.h"

namespace fs = std::filesystem;

// The clock and an address make names that other processes are unlikely to
// hold; exclusive creation tells when one does.
static uint64_t NameSeed() {
    const int marker = 0;
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           uint64_t(reinterpret_cast<uintptr_t>(&marker));
}

static std::string Reason(int error) { return error ? std::string(" (") + std::strerror(error) + ")" : ""; }

NewFile CreateFileBeside(const fs::path& path, const std::string& what) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const uint64_t seed = NameSeed();
    for (uint64_t attempt = 0; attempt < 100; ++attempt) {
        fs::path name = ".";
        name += path.filename();
        name += ".";
        // Attempts take consecutive numbers: for out.bin, a remainder of 41 gives
        // .out.bin.41.partial, then .out.bin.42.partial.
        name += std::to_string((seed + attempt) % 1000000007);
        name += ".partial";
        const fs::path partial = folder / name;
        // CreateNewFile can fail without setting errno; a zero here keeps a stale reason out of
        // the message.
        errno = 0;
        if (std::FILE* file = CreateNewFile(partial)) {
            RememberTemporary(partial, false);
            return {path, partial, file};
        }
        // Only a taken name is worth another attempt.
        if (errno != EEXIST) throw HostError(NameOf(path) + ": " + what + Reason(errno));
    }
    throw HostError(NameOf(path) + ": " + what + " (no free temporary name)");
}

void DiscardNewFile(NewFile& file) {
    // Closed first: Windows deletes no file that is still open.
    if (file.file) std::fclose(file.file);
    file.file = nullptr;
    // A failed removal must not replace the error that the caller is about to report.
    std::error_code ignored;
    fs::remove(file.partial, ignored);
    ForgetTemporary(file.partial);
}

void CommitNewFile(NewFile& file, const std::string& what) {
    errno = 0;
    // The stream remembers an earlier failed write, so ferror catches it even when the last flush
    // succeeds; WriteWholeFile relies on this and ignores fwrite's result.
    const bool flushed = std::fflush(file.file) == 0 && !std::ferror(file.file);
    const int flushError = errno;
    const bool closed = std::fclose(file.file) == 0;
    const int closeError = errno;
    file.file = nullptr;
    std::error_code error;
    if (flushed && closed) fs::rename(file.partial, file.path, error);
    if (!flushed || !closed || error) {
        DiscardNewFile(file);
        throw HostError(NameOf(file.path) + ": " + what +
                        (error ? " (" + error.message() + ")" : Reason(flushError ? flushError : closeError)));
    }
    // Forgotten only after the rename, so that an interruption before it still finds the partial
    // file.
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
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    });
}

fs::path CreateTemporaryFolder() {
    const uint64_t seed = NameSeed();
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) throw HostError("no temporary folder: " + error.message());
    for (uint64_t attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder = base / ("ormel-host-" + std::to_string((seed + attempt) % 1000000007));
        // An existing folder gives false with no error, which leads to the next number; a real
        // error ends the loop.
        if (fs::create_directory(folder, error)) return folder;
        if (error) break;
    }
    throw HostError(NameOf(base) + ": cannot create a temporary folder" +
                    (error ? " (" + error.message() + ")" : std::string()));
}

namespace {

// Names lie in fixed arrays so that DeleteTemporaries needs no allocation.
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
        // A name needs room for its closing zero, so 4095 characters is the longest kept; a longer
        // one, or one that finds every entry taken, goes unremembered.
        if (temporary.kept.load() || name.size() >= std::size(temporary.name)) continue;
        std::copy(name.begin(), name.end(), temporary.name);
        temporary.name[name.size()] = 0;
        temporary.folder = folder;
        temporary.kept.store(true);
        return;
    }
}

void ForgetTemporary(const fs::path& path) {
    for (Temporary& temporary : Temporaries)
        if (temporary.kept.load() && path.native() == temporary.name) temporary.kept.store(false);
}

void DeleteTemporaries() {
    // Files go before folders, because a folder must be empty to be removed.
    for (const bool folders : {false, true})
        for (const Temporary& temporary : Temporaries)
            if (temporary.kept.load() && temporary.folder == folders)
                DeleteAtOnce(temporary.name, temporary.folder);
}
