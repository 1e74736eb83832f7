// Failures that end a command with exit status 2: a bad command line, a
// plug-in that cannot be used, an image file that cannot be read or written.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The reason that a failure's line on standard error gives, for a
// command and for each file of a batch alike.
inline std::string FailureText(const std::exception& error) {
    return dynamic_cast<const std::bad_alloc*>(&error) ? "out of memory" : error.what();
}

// Control bytes of a text from a file (a damaged image's chunk name, a
// script's line) as \xNN, so that a message stays one line that a terminal
// shows as it is.
inline std::string ControlBytesShown(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string shown;
    for (const char c : text) {
        const auto byte = uint8_t(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown;
}
