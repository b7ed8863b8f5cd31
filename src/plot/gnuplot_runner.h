// Runs gnuplot on one script, without a shell.
#pragma once

#include <filesystem>
#include <string>

namespace plot {

enum class GnuplotEnd {
  kDone,      ///< gnuplot ran the script and exited 0
  kNotFound,  ///< no gnuplot on the PATH (or it cannot be started)
  kFailed,    ///< gnuplot ran and reported failure
};

struct GnuplotOutcome {
  GnuplotEnd end = GnuplotEnd::kDone;
  std::string detail;  ///< for kNotFound the system's reason, for kFailed the exit status
};

/// The absolute name of `program` in the first absolute folder of `path_variable` (a PATH
/// value) that holds it as an executable file; empty and relative entries are passed over.
/// Empty when there is none.
std::string find_on_path(const std::string& program, const char* path_variable);

/// Runs `gnuplot <script_name>`, found on `path_variable` (the PATH) before anything else (never
/// in `dir`), with `dir` as its working directory, no input and the argument vector fixed, waits
/// for it and tells how it ended. Its console output passes through.
GnuplotOutcome run_gnuplot(const std::filesystem::path& dir, const std::string& script_name,
                           const char* path_variable);

}  // namespace plot
