// vem-yx-plot run in-process as its main runs it: the exit status, and the console text with a
// refusal's line as main writes it.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "plot/plot_program.h"

namespace plot_test {

struct Outcome {
  int status = common::kExitDone;
  std::string out, err;

  /// Done, or refused only because this machine has no gnuplot: every file but the pictures
  /// is written then.
  bool written() const {
    return status == common::kExitDone ||
           (status == common::kExitFileFault &&
            err.find("gnuplot cannot be started") != std::string::npos);
  }
};

/// vem-yx-plot with the command line `args`.
inline Outcome run_plot(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Outcome outcome;
  try {
    outcome.status = plot::run_program(args, out, err);
  } catch (const common::Refusal& refusal) {
    err << "vem-yx-plot: " << refusal.what() << '\n';
    outcome.status = refusal.status;
  }
  outcome.out = out.str();
  outcome.err = err.str();
  return outcome;
}

/// vem-yx-plot on the folder `dir`.
inline Outcome run_plot(const std::filesystem::path& dir) {
  return run_plot(std::vector<std::string>{dir.string()});
}

}  // namespace plot_test
