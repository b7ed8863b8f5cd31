// The command line of vem-yx: none runs in the working directory, as always.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/exit_status.h"

namespace run {

using common::kExitUsage;

/// Runs vem-yx's command line `args` (without the program's name): no argument runs the
/// program in the working directory; one run directory runs it there; "--help" and
/// "--version" tell and exit 0. Anything else writes the usage to `err` and returns 64 with
/// no file touched. The run's console lines go to `console` (standard output), as always.
int main_program(const std::vector<std::string>& args, std::ostream& console, std::ostream& err);

}  // namespace run
