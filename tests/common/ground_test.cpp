// The companions' computational ground: soil layers split into the fewest equal sublayers no
// thicker than frac·Vs/fmax, the half-space whole.
#include "common/ground.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

common::Layer layer(double thickness, double velocity, double density = 1.8,
                    double damping = 0.05) {
  return {thickness, density, density * velocity * velocity, velocity, damping};
}

TEST(SplitGround, FewestEqualSublayersNoThickerThanTheBound) {
  struct Case {
    double thickness, velocity, fmax, frac;
    std::size_t parts;
  };
  // The bound frac·Vs/fmax: 200 m/s, 25 Hz, 0.2 -> 1.6 m.
  const Case cases[] = {
      {10.0, 200.0, 25.0, 0.2, 7},  // 10 / 1.6 = 6.25
      {1.6, 200.0, 25.0, 0.2, 1},   // exactly the bound: whole
      {3.2, 200.0, 25.0, 0.2, 2},   // exactly two bounds
      {4.8, 200.0, 25.0, 0.2, 3},   // three, though 4.8 / 1.6 rounds above 3
      {0.5, 200.0, 25.0, 0.2, 1},   // thinner than the bound
      {12.0, 300.0, 10.0, 1.0, 1},  // frac 1: a wavelength, 30 m
      {100.0, 100.0, 50.0, 0.1, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thickness);
    const std::vector<common::Layer> layers = {layer(c.thickness, c.velocity),
                                               layer(0.0, 800.0, 2.1, 0.01)};
    const common::Ground ground = common::split_ground(layers, common::Split{c.fmax, c.frac});
    ASSERT_EQ(ground.size(), c.parts + 1);
    const double bound = c.frac * c.velocity / c.fmax;
    for (std::size_t s = 0; s < c.parts; ++s) {
      EXPECT_DOUBLE_EQ(ground.layers[s].thickness, c.thickness / static_cast<double>(c.parts));
      EXPECT_LE(ground.layers[s].thickness, bound * (1.0 + 1e-12));
      EXPECT_EQ(ground.layer[s], 1);
      EXPECT_EQ(ground.sublayer[s], static_cast<int>(s + 1));
    }
    // One part fewer would be thicker than the bound.
    if (c.parts > 1) {
      EXPECT_GT(c.thickness / static_cast<double>(c.parts - 1), bound);
    }
    EXPECT_EQ(ground.layers.back(), layers.back());  // the half-space is never split
    EXPECT_EQ(ground.layer.back(), 2);
    EXPECT_EQ(ground.sublayer.back(), 1);
  }
}

TEST(SplitGround, SublayersKeepTheirLayersPropertiesAndFirstOfFindsEachLayer) {
  const std::vector<common::Layer> layers = {
      layer(5.0, 150.0, 1.7, 0.05), layer(2.0, 400.0, 1.9, 0.03), layer(9.0, 250.0, 1.8, 0.04),
      layer(7.0, 900.0, 2.2, 0.01)};
  // Unsplit without the section: the input's layers as they are, half-space included.
  const common::Ground whole = common::split_ground(layers, std::nullopt);
  EXPECT_EQ(whole.layers, layers);
  EXPECT_EQ(whole.layer, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(whole.first_of(4), 3u);

  // Bounds 150/50 = 3 m, 8 m, 5 m: 2, 1 and 2 sublayers.
  const common::Ground split = common::split_ground(layers, common::Split{50.0, 1.0});
  EXPECT_EQ(split.layer, (std::vector<int>{1, 1, 2, 3, 3, 4}));
  EXPECT_EQ(split.sublayer, (std::vector<int>{1, 2, 1, 1, 2, 1}));
  for (std::size_t i = 0; i < split.size(); ++i) {
    const common::Layer& given = layers[static_cast<std::size_t>(split.layer[i] - 1)];
    common::Layer expected = given;
    expected.thickness = split.layers[i].thickness;
    EXPECT_EQ(split.layers[i], expected) << i;
  }
  EXPECT_EQ(split.layers[3].thickness, 4.5);
  EXPECT_EQ(split.layers[5].thickness, 7.0);  // the half-space's, as given
  EXPECT_EQ(split.first_of(1), 0u);
  EXPECT_EQ(split.first_of(2), 2u);
  EXPECT_EQ(split.first_of(3), 3u);
  EXPECT_EQ(split.first_of(4), 5u);
}

TEST(SplitGround, StopsOnePastTheMostComputationalLayers) {
  const std::vector<common::Layer> layers = {layer(1000.0, 100.0), layer(1000.0, 100.0),
                                             layer(0.0, 800.0)};
  // A bound of 1 mm: a million parts a layer, never made.
  const common::Ground ground = common::split_ground(layers, common::Split{100.0, 1e-3});
  EXPECT_EQ(ground.size(), common::kMostComputationalLayers + 1);
}

}  // namespace
