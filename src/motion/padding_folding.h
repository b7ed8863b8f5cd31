// The motions of a padded length folded onto the shorter lengths of the padding's ladder.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "motion/ground_motions.h"

namespace motion {

// A padded length's motions and those of the lengths it folds onto. The input is zero beyond
// its N samples, so the spectrum on P/2 points is every other bin of the one on P points, and
// the inverse transform on P/2 points is the P-point signal folded onto itself,
// x[t] + x[t + P/2]: one transform gives the motions of P, P/2, P/4 ... at once, to rounding.
// The remainders of the step and the kink fold the same way: the exact convolution they
// complete spans from N samples before the origin to 2·N after it, and a fold onto the first N
// samples of a length of at least 2·N brings none of it there. Level 0 is P itself, bit for bit
// what PaddingRemainder gives on it; level i is P/2^i.
class Folding {
 public:
  /// `input_spectrum`: the input's spectrum on `padded` points, N = `n` samples; `levels`:
  /// the lengths, P first, each half the one before (the shortest at least 2·N).
  Folding(std::span<const Complex> input_spectrum, std::size_t n, std::size_t padded,
          std::size_t levels, TransformCache& transforms);

  /// Calls visit(level, peak) for every level from P down: the largest magnitude over the
  /// first N samples of the motion there with the step's and the kink's remainder added (NaN
  /// when a value is not finite), N' times the motion of P (so scaled by 1/P at every level).
  /// `values`, when given, receives each level's N samples before its visit. `signal`: the
  /// unscaled inverse transform on P points.
  template <class Visit>
  void each_level(std::span<const double> signal, const Kink& kink, double* values, Visit visit) {
    for (std::size_t level = 0; level < levels_; ++level) {
      const double* step = step_.data() + level * n_;
      const double* slope = slope_.data() + level * n_;
      if (level == 0) {
        visit(level, peak<false>(signal.data(), 0, step, slope, kink, values));
        continue;
      }
      const std::size_t half = padded_ >> level;
      const double* from = level == 1 ? signal.data() : scratch_.data();
      if (level + 1 == levels_) {
        // The shortest level is folded as its peak is taken, over the first N samples only.
        visit(level, peak<true>(from, half, step, slope, kink, values));
        continue;
      }
      double* to = scratch_.data();
      for (std::size_t t = 0; t < half; ++t) to[t] = from[t] + from[t + half];
      visit(level, peak<false>(to, 0, step, slope, kink, values));
    }
  }

 private:
  // max |v[t]| over t < N, v[t] = x[t] (+ x[t + half] when kFolded) + jump·step[t] +
  // slope·slope[t], as PaddingRemainder::peak takes it, in one pass: four running maxima and
  // sums of v − v (NaN for a value that is not finite) side by side, as finite_peak.
  template <bool kFolded>
  double peak(const double* x, std::size_t half, const double* step, const double* slope,
              const Kink& kink, double* values) const {
    const double jump = kink.jump, bend = kink.slope;
    const auto value = [&](std::size_t t) {
      return (kFolded ? x[t] + x[t + half] : x[t]) + jump * step[t] + bend * slope[t];
    };
    double peaks[4] = {0.0, 0.0, 0.0, 0.0}, poison[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t t = 0;
    for (; t + 4 <= n_; t += 4)
      for (std::size_t lane = 0; lane < 4; ++lane) {
        const double v = value(t + lane);
        if (values != nullptr) values[t + lane] = v;
        poison[lane] += v - v;
        peaks[lane] = std::max(peaks[lane], std::abs(v));
      }
    for (; t < n_; ++t) {
      const double v = value(t);
      if (values != nullptr) values[t] = v;
      poison[0] += v - v;
      peaks[0] = std::max(peaks[0], std::abs(v));
    }
    const double largest = std::max({peaks[0], peaks[1], peaks[2], peaks[3]});
    return poison[0] + poison[1] + poison[2] + poison[3] == 0.0 ? largest : std::nan("");
  }

  std::size_t n_, padded_, levels_;
  std::vector<double> step_, slope_;  // levels × N
  std::vector<double> scratch_;       // the folded signal, P/2 values
};

}  // namespace motion
