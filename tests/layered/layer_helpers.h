// Small grounds for the layered-ground tests.
#pragma once

#include <initializer_list>
#include <vector>

#include "common/settings.h"

namespace layered_test {

using Ground = std::vector<common::Layer>;

struct Layer {
  double thickness, density, velocity, damping_ratio;
};

/// The modulus is left out: the response takes the velocity as given.
inline Ground ground(std::initializer_list<Layer> layers) {
  Ground model;
  for (const Layer& layer : layers)
    model.push_back({.thickness = layer.thickness,
                     .density = layer.density,
                     .velocity = layer.velocity,
                     .damping_ratio = layer.damping_ratio});
  return model;
}

/// Five damped layers over rock, stiffening with depth, with one soft layer between stiffer ones.
inline Ground damped_ground() {
  return ground({{5, 1.7, 120, 0.03},
                 {8, 1.8, 180, 0.05},
                 {6, 1.75, 140, 0.04},
                 {12, 1.9, 260, 0.02},
                 {10, 2.0, 350, 0.015},
                 {0, 2.3, 760, 0.01}});
}

/// 19 layers of 15 m, 150 to 330 m/s, with 8 % damping, over rock: the entries of the layer
/// products grow to about e^31 at 50 Hz.
inline Ground deep_damped_ground() {
  Ground model;
  for (int j = 0; j < 19; ++j)
    model.push_back(
        {.thickness = 15.0, .density = 1.8, .velocity = 150.0 + 10.0 * j, .damping_ratio = 0.08});
  model.push_back({.thickness = 0.0, .density = 2.3, .velocity = 760.0, .damping_ratio = 0.01});
  return model;
}

}  // namespace layered_test
