#include "common/ground.h"

#include <algorithm>
#include <cmath>

namespace common {

std::string_view complex_modulus_name(ComplexModulus modulus) {
  switch (modulus) {
    case ComplexModulus::kKramer:
      return "kramer";
    case ComplexModulus::kDormieux:
      return "dormieux";
    case ComplexModulus::kSeed:
      break;
  }
  return "seed";
}

std::optional<ComplexModulus> complex_modulus_named(std::string_view name) {
  for (const ComplexModulus modulus :
       {ComplexModulus::kSeed, ComplexModulus::kKramer, ComplexModulus::kDormieux})
    if (complex_modulus_name(modulus) == name) return modulus;
  return std::nullopt;
}

std::size_t Ground::first_of(int input_layer) const {
  const auto found = std::find(layer.begin(), layer.end(), input_layer);
  return static_cast<std::size_t>(found - layer.begin());
}

double vertical_effective_stress(std::span<const double> thickness, std::span<const double> density,
                                 std::size_t layer, double gwl, double gamw, double grav) {
  double total = gwl < 0.0 ? -gwl * gamw : 0.0;
  double depth = 0.0;
  for (std::size_t j = 0; j < layer; ++j) {
    total += density[j] * grav * thickness[j];
    depth += thickness[j];
  }
  const double half = thickness[layer] / 2.0;
  total += density[layer] * grav * half;
  depth += half;
  const double pore = depth > gwl ? gamw * (depth - gwl) : 0.0;
  return total - pore;
}

std::vector<double> mid_layer_vertical_stress(std::span<const Layer> layers,
                                              const UnitWeights& weights) {
  std::vector<double> thickness, density, stress;
  for (const Layer& layer : layers) {
    thickness.push_back(layer.thickness);
    density.push_back(layer.density);
  }
  for (std::size_t k = 0; k + 1 < layers.size(); ++k)
    stress.push_back(
        vertical_effective_stress(thickness, density, k, weights.gwl, weights.gamw, weights.grav));
  return stress;
}

Ground split_ground(std::span<const Layer> layers, const std::optional<Split>& split) {
  Ground ground;
  for (std::size_t k = 0; k < layers.size(); ++k) {
    const Layer& given = layers[k];
    std::size_t parts = 1;
    if (split && k + 1 < layers.size()) {
      // The fewest equal parts no thicker than frac·Vs/fmax; a part within a rounding of the
      // bound counts as within it, so that a layer of exactly two bounds splits in two.
      const double largest = split->frac * given.velocity / split->fmax;
      const double ratio = given.thickness / largest;
      const double wanted = std::ceil(ratio * (1.0 - 1e-12));
      // Past the bound the ground is refused by whoever asked for it; the count only has to
      // show that it is too large, never to be made.
      parts = !(wanted <= static_cast<double>(kMostComputationalLayers))
                  ? kMostComputationalLayers + 1
                  : static_cast<std::size_t>(std::max(1.0, wanted));
    }
    Layer part = given;
    if (parts > 1) part.thickness = given.thickness / static_cast<double>(parts);
    if (ground.layers.size() + parts > kMostComputationalLayers + 1) {
      parts = kMostComputationalLayers + 1 - ground.layers.size();
      if (parts == 0) break;
    }
    for (std::size_t s = 0; s < parts; ++s) {
      ground.layers.push_back(part);
      ground.layer.push_back(static_cast<int>(k + 1));
      ground.sublayer.push_back(static_cast<int>(s + 1));
    }
  }
  return ground;
}

}  // namespace common
