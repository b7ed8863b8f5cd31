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

/// Why the program would refuse `value` for its option `--name` (an unknown name included), as
/// its command line says it; empty when it takes the value. For callers that hand the program
/// options of their own files (the suite's list), so that a bad value is refused where it
/// stands.
std::string option_refusal(const std::string& name, const std::string& value);

/// Why the program would refuse the FAS file (`target` false) or the target file at `path`, as
/// it reads it, naming it `shown`; empty when it takes it. (Whether a target can be matched
/// is found by the run.)
std::string input_file_refusal(const std::string& path, const std::string& shown, bool target);

}  // namespace rvt
