// Failures that end a command with exit status 2: a bad command line, a
// plug-in that cannot be used, an image file that cannot be read or written.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The reason that a failure's line on standard error gives, for a
// command and for each file of a batch alike.
inline std::string FailureText(const std::exception& error) {
    return dynamic_cast<const std::bad_alloc*>(&error) ? "out of memory" : error.what();
}
