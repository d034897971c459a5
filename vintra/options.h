// The filter's command line.
#pragma once

#include <cstdio>

#include "vintra/settings.h"

namespace vintra {

struct CommandLine {
    bool usage = false;           // an unknown option: the usage text has been written
    const char* input = nullptr;  // the input file; null for the standard input
};

// Reads the options in order up to the first word that is not one; -g reports its new level on
// `err`.
CommandLine read_options(int argc, char** argv, Settings& settings, std::FILE* err);

void print_usage(std::FILE* err);

}  // namespace vintra
