// A temporary settings folder and a progress window around plug-ins loaded
// through the stand-in, with the record bytes the tests write and read.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/frame/plugin_exports.h"
#include "tests/support/recording_host.h"

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;
using Pixel = std::array<uint8_t, 3>;  // blue, green, red

// Little-endian 32-bit words, as a record stores them; signed and unsigned
// values alike keep their low 32 bits.
inline Bytes Words(std::initializer_list<int64_t> words) {
    Bytes bytes;
    for (int64_t w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(w) >> (8 * i)));
    return bytes;
}

inline uint32_t WordAt(const Bytes& bytes, size_t offset) {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = word << 8 | bytes.at(offset + size_t(i));
    return word;
}

inline void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The file's bytes; nothing when there is no file.
inline std::optional<Bytes> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PluginFixture : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("ormel-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        settingsDir = dir.string() + "/";
    }
    void TearDown() override {
        for (HMODULE module : loaded) FreeLibrary(module);
        fs::remove_all(dir);
    }

    PluginExports Load(const char* path) {
        PluginExports plugin = LoadPlugin(path);
        if (plugin.module) loaded.push_back(plugin.module);
        return plugin;
    }

    // What a run over a one-pixel image makes of the pixel.
    Pixel RunOnPixel(const PluginExports& plugin, Pixel pixel, const std::string& directory) {
        RecordingHost host;
        host.SetImage(1, 1, {pixel.begin(), pixel.end()});
        EXPECT_EQ(host.Run(plugin.proc, directory.c_str()), 1);
        return {host.pixels[0], host.pixels[1], host.pixels[2]};
    }
    Pixel RunOnPixel(const PluginExports& plugin, Pixel pixel) {
        return RunOnPixel(plugin, pixel, settingsDir);
    }

    fs::path dir;
    std::string settingsDir;
    std::vector<HMODULE> loaded;
};
