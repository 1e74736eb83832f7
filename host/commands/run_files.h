// Which file each input of `run` goes out to.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/commands/commands.h"
#include "host/images/image_file.h"

// An input and the file its output goes to.
using RunPair = std::pair<std::string, std::string>;

// Each input, its wildcards expanded (`inputs`), with its output: OUT, or
// the input's name inside --out-dir, of the --format type (`format`) when
// one is given. An output of an unknown type, or of another type than
// --format says, two inputs with one output and an output that would replace
// its input are refused with a HostError before any filter runs.
std::vector<RunPair> RunFiles(const RunArguments& arguments, const std::vector<std::string>& inputs,
                              const std::optional<ImageFormat>& format);
