// A run of vem-yx on one layer over the half-space, driven by a unit input spectrum: its
// response is known in closed form, and its run files are small.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "run/run_driver.h"
#include "test_util.h"

namespace plot_test {

/// One layer of rho 1.8 over a half-space of rho 2.0 and Vs 400 (gmod 320000), with N = 1024
/// and tint = 0.0125 s: df = 0.078125 Hz and 513 frequencies up to 40.078125 Hz.
struct OneLayer {
  double thickness;      // thickl(1)
  double shear_modulus;  // gmod of layer 1: Vs = sqrt(gmod / 1.8)
  double damping;        // hh(1)
};

inline std::string one_layer_input(const OneLayer& layer) {
  std::ostringstream text;
  text << "One layer over the half-space\n"
          "/const/\n h\n 1.0 1.0 1.0\n"
          "/dainf/\n h\n 1024\n"
          "/tcinf/\n h\n 0.0125 0.0\n"
          "/niinf/\n h\n 0.5 0.25\n"
          "/flinf/\n h\n 0\n h\n 0.0 0.0 100.0\n"
          "/file_frag/\n h\n -1\n"
          "/lyinf/\n h\n 2\n h\n"
       << " 1 " << layer.thickness << " 1.8 " << layer.shear_modulus << " " << layer.damping << "\n"
       << " 2 0.0 2.0 320000.0 0.0\n";
  return text.str();
}

/// Writes the input into `dir` and runs vem-yx there, which must end normally.
inline void run_one_layer(const std::filesystem::path& dir, const OneLayer& layer) {
  testing_util::write_file(dir / "vem-yx.idt", one_layer_input(layer));
  std::ostringstream console;
  ASSERT_EQ(run::execute(dir, console), 0) << console.str();
}

/// 10 m of Vs 200 and 5 % damping: the layer row 1, 10, 1.8, 200, 0.05, Z = 0.45, period 0.2.
inline constexpr OneLayer kDampedLayer{10.0, 72000.0, 0.05};

}  // namespace plot_test
