/*
 * Gives fuzz targets a scratch folder for each process, lookups into kRoster, replacing and
 * reading of whole files, and a check that aborts. A number must lie in 1 to PluginCount(), since
 * it indexes the table as number - 1.
 */
#include "tests/fuzz/fuzz_input.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "roster/ormel_roster.h"

namespace fs = std::filesystem;

// Memory-backed where there is such a folder: every save flushes its file.
static fs::path FuzzBase() {
    std::error_code error;
    // With the error_code overload a missing /dev/shm reads as false instead of throwing.
    return fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

fs::path FuzzFolder(const char* name) {
    // The process ID keeps fuzzers that run side by side apart: "x" in process 42 gives "x-42".
    const fs::path folder =
        FuzzBase() / (std::string(name) + "-" + std::to_string(getpid()));
    fs::create_directories(folder);
    return folder;
}

int PluginCount() { return int(std::size(kRoster)); }

std::string PluginName(int number) { return kRoster[number - 1].name; }

bool HasOptions(int number) { return kRoster[number - 1].hasOptions; }

std::string SettingsFileName(int number) {
    std::string file;
    WriteSettingsFileName(kRoster[number - 1].name, std::back_inserter(file));
    return file;
}

std::string PluginPath(int number) { return kRoster[number - 1].module; }

void PutFile(const fs::path& path, const std::vector<uint8_t>* bytes) {
    std::error_code error;
    fs::remove(path, error);
    // Null leaves no file, while an empty vector goes on to make an empty one.
    if (!bytes) return;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    // Flushing here brings a failed open or a late write error into the stream's state before it
    // is tested.
    Require(bool(out.flush()), "the settings file could not be written");
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
