// vem-yx-eql: the strain-compatible ground of a run folder, by the equivalent-linear method.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace eql {

inline constexpr const char* kEqlFolderName = "vem-yx-eql";
inline constexpr const char* kIterationsFileName = "iterations.csv";
inline constexpr const char* kCurvesFileName = "curves.csv";

/// Exit statuses of vem-yx-eql: vem-yx's (0 done, 1 internal error, 2 input that cannot be
/// used, 3 no record data, 4 spectral window refused, 5 a file that cannot be written), and:
inline constexpr int kExitNotConverged = 6;  ///< every file written, the change still above tol
inline constexpr int kExitUsage = 64;        ///< the command line is wrong

/// The whole program: `args` is its command line without the program name (a run folder,
/// --acc-unit F, --help). Reads the folder's vem-yx.idt (with /eqlin/, /eqtab/, /motin/) and
/// its record, iterates, and writes the folder vem-yx-eql/ in it; tells on `out` what it did
/// and on `err` why it could not. Returns the exit status. Keeps no state between calls.
int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace eql
