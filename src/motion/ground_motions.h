// Motions within the layered ground for an input given as outcrop motion of the half-space.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/settings.h"
#include "motion/real_transform.h"

namespace motion {

/// The transforms of the motions run on this many times the record's length: with damping that
/// does not depend on frequency the response has a small precursor that never dies out
/// entirely, and a padding of N zeros keeps its effect below 1e-7 of the peak acceleration and
/// 1e-4 of the peak strain on realistic grounds.
inline constexpr std::size_t kPaddingFactor = 2;

struct GroundMotions {
  std::vector<double> surface;  ///< the free-surface acceleration, N values
  /// Peak |acceleration| within the profile at the top of every layer (nlay values; the first
  /// is the surface's), in the record's units.
  std::vector<double> peak_acceleration_top;
  /// Peak |shear strain| (a fraction) and |shear stress| (units of `gmod`) at the middle of every
  /// soil layer (nlay − 1 values); empty without the acceleration unit.
  std::vector<double> peak_strain_mid;
  std::vector<double> peak_stress_mid;
};

/// The ground's motions for the outcrop acceleration `input` (N values at `time_step`),
/// computed on kPaddingFactor·N points; every peak is taken over the first N samples.
/// `layers`: layer 1 first, the half-space last (≥ 2). `acc_unit` (accunit) is the acceleration
/// one record unit stands for, in length units of `thickl` per s², needed for strain and stress.
/// `transforms`, when given, are shared with the run's other computations.
GroundMotions ground_motions(std::span<const double> input, double time_step,  // tint
                             std::span<const common::Layer> layers,
                             std::optional<double> acc_unit,  // accunit
                             TransformCache* transforms = nullptr);

/// Why a ground's motions may come out not finite: the first soil layer across which a wave at
/// the highest frequency of `time_step` (tint) grows by more than the transfer can carry
/// (about e^500), told as "layer K (...) ...", with the likely unit mistake when its velocity is
/// far below any soil's (`gmod_as_given`: the layers' gmod is the input's, so a unit may be
/// wrong). Empty when every layer is within range: then a motion that is not finite is an
/// internal fault, not the input's.
std::string ground_beyond_range(std::span<const common::Layer> layers, double time_step,
                                bool gmod_as_given = true);

}  // namespace motion
