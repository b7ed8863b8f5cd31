// The response of the layered ground at every frequency of a spectrum, and the response file.
#pragma once

#include <ostream>
#include <span>
#include <vector>

#include "common/settings.h"
#include "layered/layer_matrices.h"
#include "layered/response_file.h"

namespace layered {

/// The ground of `n_layers` (≥ 2) layers, ready to give its amplification at any circular
/// frequency. What does not depend on the frequency (complex velocities, impedance ratios) is
/// worked out once; each frequency then takes one pass down the layers. The ratios are identical,
/// bit for bit, to those that build_layer_matrices() and amplification() give.
class GroundResponse {
 public:
  GroundResponse(const common::LayerModel& layers, int n_layers);
  Amplification at(double omega);

 private:
  Amplification at_with_complex_operators(double omega) const;

  std::vector<InterfaceTerms> interfaces_;
  std::vector<double> thickness_;
  // Per-layer work of one frequency.
  std::vector<double> x_up_, y_up_, x_down_, y_down_, cos_up_, sin_up_, cos_down_, sin_down_;
};

/// Writes the layer table, the response heading and one row per element of `amp` (M =
/// n_points/2 + 1 values) to `response_file`. layers' vectors hold layer j at index j-1 and have
/// at least n_layers elements. Row i (from 1) belongs to the frequency i/(n_points·time_step).
/// (VEM_SOLVE)
void solve_response(std::ostream& response_file, std::span<const double> amp,
                    const common::LayerModel& layers, int n_layers,  // nlay
                    int n_points,                                    // ndat
                    double time_step);                               // tint

}  // namespace layered
