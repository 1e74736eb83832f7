// The process's entry point is the back-end's: main natively, wmain on
// Windows, whose char* arguments would have lost every character outside the
// ANSI code page. It hands the words after the program's name here, in UTF-8.
#pragma once

#include <string>
#include <vector>

// The exit status of the command that the words give.
int HostMain(const std::vector<std::string>& words);
