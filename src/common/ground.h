// The ground as the companions compute it: any number of layers, soil layers split into
// sublayers, the motion given at the top of any layer, and the form of the complex modulus.
// vem-yx itself keeps to its own limits and never reads any of this.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/settings.h"

namespace common {

/// The most layers (nlay) and record values (ndat) the companions take; vem-yx takes at most
/// kLayerCapacity layers and kRecordCapacity values.
inline constexpr int kCompanionLayerCapacity = 2000;
inline constexpr int kCompanionRecordCapacity = 1 << 20;
/// The most computational layers a split may make: split_ground() stops one past it, and a
/// ground that large is refused by its reader.
inline constexpr std::size_t kMostComputationalLayers = 20000;

/// How the input motion is given at the top of its layer.
enum class InputType {
  kOutcrop = 1,  ///< intype 1: the motion where that layer would crop out, twice its up-going wave
  kWithin = 2,   ///< intype 2: the total motion within the profile, as a borehole records it
};

/// Where the input motion is given: at the top of computational layer `layer` (0-based index
/// into Ground::layers; the half-space is the last).
struct InputLocation {
  std::size_t layer = 0;
  InputType type = InputType::kOutcrop;
};

/// The complex modulus G* of a layer of modulus G and damping ratio h.
enum class ComplexModulus {
  kSeed,      ///< G·(1 + 2ih), as vem-yx
  kKramer,    ///< G·(1 − h² + 2ih)
  kDormieux,  ///< G·(√(1 − 4h²) + 2ih)
};

/// The name written in summary.csv and taken by --complex-modulus: "seed", "kramer",
/// "dormieux".
std::string_view complex_modulus_name(ComplexModulus modulus);
std::optional<ComplexModulus> complex_modulus_named(std::string_view name);

/// /split/: every soil layer split into the fewest equal sublayers no thicker than
/// frac·Vs/fmax.
struct Split {
  double fmax = 0.0;  ///< fmax [Hz], > 0
  double frac = 0.0;  ///< frac, 0 < frac <= 1
};

/// Vertical effective stress at the middle of layer `layer` (0 the surface layer), from the
/// unit weights `density`·`grav` of the layers above and of its upper half, less the pore
/// pressure `gamw`·(depth − `gwl`) below the water table. A table above the surface (`gwl` < 0)
/// adds the weight of the water over the ground.
double vertical_effective_stress(std::span<const double> thickness, std::span<const double> density,
                                 std::size_t layer, double gwl, double gamw, double grav);

/// The unit weights of the ground: the water table's depth `gwl` (units of thickl), the unit
/// weight of water `gamw` and `grav`, which turns rho into a unit weight (the second group of
/// /eqlin/).
struct UnitWeights {
  double gwl = 0.0;
  double gamw = 0.0;
  double grav = 0.0;
};

/// σ'v at the middle of every soil layer of `layers` (the half-space last, left out).
std::vector<double> mid_layer_vertical_stress(std::span<const Layer> layers,
                                              const UnitWeights& weights);

/// A ground of computational layers, the half-space last, each with the input layer it belongs
/// to: layer[i] the input's layer number (1-based), sublayer[i] its number within that layer
/// (1-based). All three have the same size.
struct Ground {
  std::vector<Layer> layers;
  std::vector<int> layer;
  std::vector<int> sublayer;

  std::size_t size() const { return layers.size(); }
  /// The computational index of the top of input layer `input_layer` (1-based).
  std::size_t first_of(int input_layer) const;
};

/// The input's layers (layer 1 first, the half-space last) as computational layers: unsplit
/// without `split`, else every soil layer split as /split/ says. A sublayer keeps its layer's
/// density, modulus, velocity and damping; the half-space is never split.
Ground split_ground(std::span<const Layer> layers, const std::optional<Split>& split);

}  // namespace common
