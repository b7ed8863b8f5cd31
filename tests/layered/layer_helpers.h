// Small layer models for the layered-ground tests.
#pragma once

#include <initializer_list>

#include "common/settings.h"

namespace layered_test {

struct Layer {
  double thickness, density, velocity, damping_ratio;
};

inline common::LayerModel ground(std::initializer_list<Layer> layers) {
  common::LayerModel model;
  for (const Layer& layer : layers) {
    model.thickness.push_back(layer.thickness);
    model.density.push_back(layer.density);
    model.velocity.push_back(layer.velocity);
    model.damping_ratio.push_back(layer.damping_ratio);
  }
  return model;
}

/// Five damped layers over rock, stiffening with depth, with one soft layer between stiffer ones.
inline common::LayerModel damped_ground() {
  return ground({{5, 1.7, 120, 0.03},
                 {8, 1.8, 180, 0.05},
                 {6, 1.75, 140, 0.04},
                 {12, 1.9, 260, 0.02},
                 {10, 2.0, 350, 0.015},
                 {0, 2.3, 760, 0.01}});
}

/// 19 layers of 15 m, 150 to 330 m/s, with 8 % damping, over rock: the entries of the layer
/// products grow to about e^31 at 50 Hz.
inline common::LayerModel deep_damped_ground() {
  common::LayerModel model;
  for (int j = 0; j < 19; ++j) {
    model.thickness.push_back(15.0);
    model.density.push_back(1.8);
    model.velocity.push_back(150.0 + 10.0 * j);
    model.damping_ratio.push_back(0.08);
  }
  model.thickness.push_back(0.0);
  model.density.push_back(2.3);
  model.velocity.push_back(760.0);
  model.damping_ratio.push_back(0.01);
  return model;
}

}  // namespace layered_test
