// The run of the whole-run benchmarks: an 8192-point record filtered with a positive bandwidth
// and a 20-layer ground, in a run directory of its own.
#pragma once

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>

#include "common/constants.h"
#include "scratch_folder.h"

namespace bench_case {

/// The input data file of the benchmark case: record "bench.acc" frag NS, 8192 points at 0.01 s,
/// filtered, and 20 layers of 15 m over a half-space. Sections after the ground may follow.
inline void write_ground_input(std::ostream& input) {
  input << "/const/\nheader\n980.0 1.0 1.0\n/dainf/\nheader\n8192\n"
           "/tcinf/\nheader\n0.01 0.0\n/niinf/\nheader\n0.5 0.25\n"
           "/flinf/\nheader\n1\nheader\n0.4 0.1 25.0\n"
           "/file_frag/\nheader\n1\nheader\n"
        << std::string(15, ' ') << "bench.acc\nheader\n"
        << std::string(15, ' ') << "NS\n/lyinf/\nheader\n20\nheader\n";
  for (int j = 1; j <= 20; ++j) {
    const double velocity = j < 20 ? 150.0 + 10.0 * (j - 1) : 760.0;
    const double density = j < 20 ? 1.8 : 2.3;
    input << j << " 15.0 " << density << ' ' << density * velocity * velocity << ' '
          << (j < 20 ? 0.05 : 0.01) << '\n';
  }
}

/// A run directory in the temporary folder holding the input data file and the record, removed
/// at the end.
class RunDirectory {
 public:
  RunDirectory() : folder_("vemyx-bench") { write_input(); }
  /// Leaves the directory in place at the end, for profiling the run by hand.
  void keep() { folder_.keep(); }
  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  void write_input() {
    std::ofstream input(path() / "vem-yx.idt");
    write_ground_input(input);
    std::ofstream record(path() / "bench.acc");
    record << "NS   benchmark record\n";
    for (int i = 0; i < 8192; ++i) {
      const double t = i * 0.01;
      record << 100.0 * std::sin(2.0 * common::kPi * 1.7 * t) * std::exp(-0.05 * t) +
                    30.0 * std::sin(2.0 * common::kPi * 6.1 * t + 0.4)
             << '\n';
    }
  }
  testing_util::ScratchFolder folder_;
};

}  // namespace bench_case
