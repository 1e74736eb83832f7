// The fuzzers' view of their input: bytes taken from the front, zero once
// the input is used up, so that every input means something.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct FuzzInput {
    const uint8_t* data;
    size_t size;

    uint8_t Byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    // Up to `count` bytes, fewer when the input ends first.
    std::vector<uint8_t> Bytes(size_t count) {
        if (count > size) count = size;
        std::vector<uint8_t> taken(data, data + count);
        data += count;
        size -= count;
        return taken;
    }
    bool Empty() const { return size == 0; }
};

// A folder of the fuzzer's own for settings files, made once.
std::filesystem::path FuzzFolder(const char* name);

// The deliverables of the roster, numbered from 1 in its order (ORMEL_01
// first): how many, and each one's name, whether it has options, its
// settings file name.
int PluginCount();
std::string PluginName(int number);
bool HasOptions(int number);
std::string SettingsFileName(int number);
// The deliverable's module in the build.
std::string PluginPath(int number);

// Replaces (or with no bytes removes) a file.
void PutFile(const std::filesystem::path& path, const std::vector<uint8_t>* bytes);
std::vector<uint8_t> FileBytes(const std::filesystem::path& path);

// Ends the process with a message when `holds` is false, so that libFuzzer
// keeps the input.
void Require(bool holds, const char* what);
