// A Fourier amplitude spectrum given at points: interpolated log-log between them (linearly
// where either point is zero) and zero outside them.
#pragma once

#include <vector>

namespace rvt {

struct FasTable {
  std::vector<double> frequency;  ///< Hz, > 0, increasing
  std::vector<double> amplitude;  ///< ≥ 0

  double at(double f) const;
};

}  // namespace rvt
