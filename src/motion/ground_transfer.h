// Transfer functions of the layered ground for a motion given where the half-space crops out.
//
// The wave amplitudes (A, B) of every layer follow from the free surface A1 = B1 = 1 carried
// down by the layer matrices, so (An, Bn) = Q·(1, 1) in the half-space and the outcrop motion is
// 2·An. Dividing by An, never inverting Q, keeps deep, damped grounds accurate: there the
// entries of Q grow like exp(Σ omega·hh·H/Vels) while det Q stays of order one.
#pragma once

#include <complex>
#include <span>
#include <vector>

#include "common/settings.h"
#include "layered/layer_matrices.h"

namespace motion {

using Complex = std::complex<double>;

/// The ground of `layers` (≥ 2, the last the half-space), ready to give its transfer functions
/// at any circular frequency.
class GroundTransfer {
 public:
  explicit GroundTransfer(std::span<const common::Layer> layers);

  int n_layers() const { return static_cast<int>(interfaces_.size()) + 1; }

  /// At circular frequency `omega` [rad/s], per unit displacement (or acceleration) of the
  /// outcrop: top[m] the motion (A + B) at the top of layer m + 1 (top[0] the free surface,
  /// top[nlay − 1] the top of the half-space within the profile), and strain[m] the shear strain
  /// ∂u/∂z at the middle of soil layer m + 1, per unit of the outcrop's displacement in the
  /// length unit of `thickl`. top has nlay elements, strain nlay − 1.
  void at(double omega, std::span<Complex> top, std::span<Complex> strain) const;

 private:
  std::vector<layered::InterfaceTerms> interfaces_;
  std::vector<double> thickness_;
  std::vector<Complex> slowness_;  // 1/vc
};

}  // namespace motion
