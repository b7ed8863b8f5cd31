// vem-yx-rvt: the ground of a vem-yx run driven by a Fourier amplitude spectrum (a file, a
// point source or a target response spectrum), by random vibration theory.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace rvt {

/// The whole program: `args` is its command line without the program name. Tells on `out` what
/// it wrote and on `err` why it could not. Returns the exit status.
int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace rvt
