// The response of the layered ground at every frequency of a spectrum, and the response file.
#pragma once

#include <ostream>
#include <span>
#include <vector>

#include "common/settings.h"
#include "layered/complex_division.h"
#include "layered/layer_matrices.h"
#include "layered/response_file.h"

namespace layered {

/// Largest cancellation factor κ = (|Q11·Q22| + |Q12·Q21|)/|det Q| of the last product for which
/// a row is taken through the inverse. Forming det Q there costs about eps·κ of relative accuracy
/// (at most 1.7·eps·κ over 37 000 rows of twelve damped 20-layer grounds), so up to κ = 1e6 the
/// error stays below 4e-10, under a hundredth of half a unit in the seventh digit written (5e-8 at
/// the least). On those grounds no row below 1e6 wrote a digit other than the exact value's; from
/// 1e6 to 1e7, 3 of 2180 rows did, from 1e8 to 1e9 one in five, and beyond most of them.
inline constexpr double kCancellationLimit = 1e6;

/// The ground of `layers` (at least 2), ready to give its amplification at any circular
/// frequency. What does not depend on the frequency (complex velocities, impedance ratios,
/// |det Q|) is worked out once; each frequency then takes one pass down the layers.
///
/// Where κ ≤ kCancellationLimit the ratios are identical, bit for bit, to those of
/// detail::build_layer_matrices() and detail::amplification(). Elsewhere (deep, damped grounds at
/// high frequency, where the entries of Q grow like exp(Σ omega·hh·H/Vels) while det Q stays of
/// order one), and where that route gives a ratio that is not finite or too small for its squared
/// modulus (below 1e-150), they come from the half-space amplitudes (An, Bn) = Q·(1, 1) of the
/// free surface A1 = B1 = 1: "A1/An" = 1/|An|, "AB1/ABn" = 2/|An + Bn|, marked `stable`. Should
/// Q itself overflow, those amplitudes are carried down with each layer's growth kept apart.
class GroundResponse {
 public:
  explicit GroundResponse(std::span<const common::Layer> layers);
  Amplification at(double omega);

 private:
  Amplification without_overflow(double omega) const;

  std::vector<InterfaceTerms> interfaces_;
  std::vector<ComplexDivisor> wave_divisors_;  // vc(k), the divisor of kc = omega/vc(k)
  std::vector<double> thickness_;
  double det_modulus_ = 1;  // |det Q(nlay − 1)| = |rho(1)·vc(1)| / |rho(nlay)·vc(nlay)|
  struct LayerWork {        // x + iy = ±i·kc·H at the current frequency, e^x, cos y and sin y
    double x_up, y_up, x_down, y_down, exp_up, cos_up, sin_up, exp_down, cos_down, sin_down;
  };
  std::vector<LayerWork> work_;
};

/// Writes the layer table, the response heading and one row per element of `amp` (M =
/// n_points/2 + 1 values) to `response_file`, for the ground `layers` (`nlay` of them, layer 1
/// first). Row i (from 1) belongs to the frequency i/(n_points·time_step). (VEM_SOLVE)
void solve_response(std::ostream& response_file, std::span<const double> amp,
                    std::span<const common::Layer> layers,
                    int n_points,       // ndat
                    double time_step);  // tint

}  // namespace layered
