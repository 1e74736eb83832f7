// The one form of every line that ormel-host writes on standard error about
// a failure or a notice: "ormel-host: WHAT: reason", where the message says
// WHAT and the reason as a HostError's text does.
#pragma once

#include <cstdio>
#include <string>

inline std::string HostMessage(const std::string& message) { return "ormel-host: " + message; }

// The message's line on standard error.
inline void PrintHostMessage(const std::string& message) {
    std::fprintf(stderr, "%s\n", HostMessage(message).c_str());
}
