// The exit statuses of every program of the toolkit, and the one refusal that carries a
// message and a status up to a program's main.
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace common {

struct Stop;

/// One table for all six programs: a script that runs any of them reads its status the same way.
inline constexpr int kExitDone = 0;
/// An internal error; for vem-yx-suite also a summary written while some runs stopped or were
/// left out.
inline constexpr int kExitInternal = 1;
inline constexpr int kExitBadInput = 2;      ///< input file, record, list or option values unusable
inline constexpr int kExitNoData = 3;        ///< no record data
inline constexpr int kExitWindow = 4;        ///< the spectral window is refused
inline constexpr int kExitFileFault = 5;     ///< a file cannot be read or written
inline constexpr int kExitNotConverged = 6;  ///< every file written, the iteration not converged
inline constexpr int kExitUsage = 64;        ///< a wrong command line; nothing read or written

/// Ends a companion's work: thrown anywhere below its main, which shows `what()` after the
/// program's name and exits with `status`.
struct Refusal : std::runtime_error {
  Refusal(int exit_status, const std::string& message)
      : std::runtime_error(message), status(exit_status) {}
  int status;
};

[[noreturn]] inline void refuse(int status, const std::string& message) {
  throw Refusal(status, message);
}

std::string console_text(std::string_view text);

/// Runs `body` (a function returning an exit status); a Refusal it throws is told on `err`
/// after the program's name, and its status returned: what a caller in the same process (the
/// suite, another companion, a test) sees as the process's caller would.
template <typename Body>
int told_refusal(std::string_view program, std::ostream& err, Body body) {
  try {
    return body();
  } catch (const Refusal& refusal) {
    err << program << ": " << console_text(refusal.what()) << '\n';
    return refusal.status;
  }
}

/// A stop of the core's readers as a companion reports it: `context` (what was being read),
/// the stop text when it has one, then the core's own console lines; the status is the one
/// vem-yx itself would exit with.
Refusal refusal_of(const Stop& stop, const std::string& context);

}  // namespace common
