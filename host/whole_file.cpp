/*
 * Replaces a file by writing its bytes to a neighbour with ".partial" added to the name and
 * renaming that over the target, and makes uniquely named temporary folders. Failures surface as
 * HostError, though the folder code also lets filesystem exceptions through.
 */
#include "host/whole_file.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <system_error>

#include "host/host_error.h"

namespace fs = std::filesystem;

void WriteWholeFile(const fs::path& path, const std::vector<uint8_t>& bytes, const std::string& what) {
    fs::path partial = path;
    partial += ".partial";
    std::error_code error;
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (file) file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing flushes the last bytes and sets the stream's fail state on error, so the check
        // below sees that too.
        if (file) file.close();
        if (!file) {
            fs::remove(partial, error);
            throw HostError(path.string() + ": " + what);
        }
    }
    fs::rename(partial, path, error);
    if (error) {
        // The text is taken first because remove overwrites `error`.
        const std::string reason = error.message();
        fs::remove(partial, error);
        throw HostError(path.string() + ": " + what + " (" + reason + ")");
    }
}

fs::path CreateTemporaryFolder() {
    // The clock and an address make names that other processes are unlikely
    // to hold; create_directory tells when one does.
    const int marker = 0;
    const uint64_t seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          uint64_t(reinterpret_cast<uintptr_t>(&marker));
    const fs::path base = fs::temp_directory_path();
    for (uint64_t attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder = base / ("ormel-host-" + std::to_string((seed + attempt) % 1000000007));
        // False means that the folder already exists, so the next number is tried; other failures
        // throw.
        if (fs::create_directory(folder)) return folder;
    }
    throw HostError(base.string() + ": cannot create a temporary folder");
}
