// A layered ground whose soil layers' modulus and damping depend on frequency: the transfer
// functions and motions of the frequency-dependent equivalent-linear analyses. Kept apart from
// GroundTransfer, whose vectorised sweep assumes one modulus a layer: here every bin has its own
// complex modulus and slowness, computed bin by bin.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "common/ground.h"
#include "motion/ground_motions.h"
#include "motion/ground_transfer.h"
#include "motion/real_transform.h"

namespace motion {

/// The soil layers' properties on the frequencies i·step_hz, i = 0 .. points − 1, a monotone
/// piecewise cubic of frequency between them (Fritsch–Butland slopes, 0 at both ends) and
/// constant beyond the last. Below the first frequency above zero
/// the properties there hold (VaryingGround enforces it): the zero bin carries no vibration,
/// and the zero-frequency step and kink of the transfer functions are then those of a ground of
/// constant properties, which ground_kinks computes.
struct FrequencyProperties {
  double step_hz = 0.0;
  /// One row per soil layer (nlay − 1), each of `points` values: gmod and hh (a fraction).
  std::vector<std::vector<double>> gmod, damping;

  std::size_t points() const { return gmod.empty() ? 0 : gmod.front().size(); }
  /// gmod and hh of soil layer `m` at `frequency_hz`.
  double gmod_at(std::size_t m, double frequency_hz) const;
  double damping_at(std::size_t m, double frequency_hz) const;
};

/// `layers` (the half-space last) with the same properties at every frequency.
FrequencyProperties constant_properties(std::span<const common::Layer> layers, std::size_t points,
                                        double step_hz);

/// The ground of `layers` (thickness, density; the half-space's own properties) with the soil
/// layers' properties `properties`.
class VaryingGround {
 public:
  VaryingGround(std::span<const common::Layer> layers, const FrequencyProperties& properties,
                const GroundModel& model = {});

  /// The transfer functions at the circular frequencies j·d_omega, j < bins, handed to `rows`
  /// one layer at a time from the surface down, as GroundTransfer::sweep hands them.
  void sweep(double d_omega, std::size_t bins, bool with_top, const LayerRows& rows,
             std::vector<Complex>* input_top = nullptr) const;

  std::size_t input_layer() const { return low_.input_layer(); }
  /// The complex modulus G* of layer `m` (0-based; the half-space's its own) at `frequency_hz`.
  Complex modulus_at(std::size_t m, double frequency_hz) const;
  /// The ground of the properties below the first frequency above zero: its quasi-static limits
  /// and kinks are this ground's.
  const GroundTransfer& low() const { return low_; }
  std::span<const common::Layer> low_layers() const { return low_layers_; }

 private:
  // The complex velocity of layer k at every bin.
  void velocities(std::size_t k, double d_omega, std::vector<Complex>& out) const;
  // Crosses soil layer k (of `velocity`, over the layer of `velocity_below`) for every bin: the
  // motion at its top and the strain at its middle (when asked), (a, b) at its bottom in place.
  void cross(std::size_t k, double d_omega, const std::vector<Complex>& velocity,
             const std::vector<Complex>& velocity_below, std::vector<Complex>& a,
             std::vector<Complex>& b, std::vector<int>& exponent, Complex* top,
             Complex* strain) const;

  std::vector<common::Layer> layers_;
  FrequencyProperties properties_;
  GroundModel model_;
  std::vector<common::Layer> low_layers_;
  GroundTransfer low_;
};

/// motion::ground_motions for a ground whose properties depend on frequency: the same padding
/// (doubled from kPaddingFactor·N until two lengths agree, or `padded`), the same zero-frequency
/// step and kink taken out and added back (those of low()), the same peaks.
GroundMotions varying_ground_motions(std::span<const double> input, double time_step,
                                     const VaryingGround& ground, std::optional<double> acc_unit,
                                     TransformCache* transforms = nullptr,
                                     std::optional<std::size_t> padded = std::nullopt);

}  // namespace motion
