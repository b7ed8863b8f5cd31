// Peak shear strains at mid-layer: the one result each analysis of the iteration needs.
#pragma once

#include <complex>
#include <span>
#include <vector>

#include "common/settings.h"
#include "motion/real_transform.h"

namespace eql {

/// The peak strains at the middle of every soil layer for one outcrop acceleration, through
/// any ground. The input's transform and the inverse transforms' plans are made once, for the
/// many analyses of an iteration. The transfer functions are the motion companion's own
/// (motion::GroundTransfer), at the frequencies j/(N'·tint) of the padded length
/// N' = kPaddingFactor·N.
class StrainAnalysis {
 public:
  /// `input`: N outcrop accelerations at `time_step` (tint) in record units; `acc_unit`
  /// (accunit) turns a record unit into length units of `thickl` per s².
  StrainAnalysis(std::span<const double> input, double time_step, double acc_unit);

  /// Peak |γ| (a fraction) over the first N samples at the middle of layers 1..nlay − 1.
  std::vector<double> peak_strains(std::span<const common::Layer> layers);

 private:
  std::size_t n_;
  double d_omega_;
  motion::RealTransform transform_;
  std::vector<std::complex<double>> displacement_;  ///< outcrop displacement, bin by bin
};

}  // namespace eql
