// The motions against their limit for an infinitely long padding, computed independently
// (tests/motion/reference_response.h): the padding is chosen per run so that every written
// quantity stays within 1e-5 of its peak.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "common/settings.h"
#include "motion/ground_motions.h"
#include "motion/reference_response.h"
#include "motion/response_spectrum.h"

namespace {

using reference::LComplex;

common::Layer soil(double thickness, double density, double velocity, double damping) {
  return {thickness, density, density * velocity * velocity, velocity, damping};
}

/// 19 layers of 15 m, Vs from 150 to 330 m/s, 8 % damping, over rock of 760 m/s.
std::vector<common::Layer> deep_damped_ground() {
  std::vector<common::Layer> layers;
  for (int k = 0; k < 19; ++k) layers.push_back(soil(15.0, 1.9, 150.0 + 10.0 * k, 0.08));
  layers.push_back(soil(0.0, 2.2, 760.0, 0.01));
  return layers;
}

/// A strong-motion shape of `values` samples at 0.01 s, zero-filled to `n`: a few harmonics
/// from 0.7 to 8 Hz under a rise, plateau and decay, plus an offset over the record, as a
/// filtered record whose velocity does not return to zero has.
std::vector<double> record(std::size_t values, std::size_t n, double offset) {
  std::vector<double> a(n, 0.0);
  const double frequencies[] = {0.7, 1.3, 2.1, 3.4, 5.5, 8.0};
  const double phases[] = {0.3, 2.1, 4.0, 1.2, 5.1, 0.7};
  const double duration = 0.01 * static_cast<double>(values);
  for (std::size_t i = 0; i < values; ++i) {
    const double t = 0.01 * static_cast<double>(i);
    const double envelope = t < 5.0 ? t / 5.0 : std::exp(-3.0 * (t - 5.0) / (duration - 5.0));
    double sum = 0.0;
    for (int h = 0; h < 6; ++h)
      sum += std::sin(2.0 * M_PI * frequencies[h] * t + phases[h]) / (1.0 + 0.3 * h);
    a[i] = 100.0 * envelope * sum + offset;
  }
  return a;
}

double peak(const std::vector<double>& values) {
  double largest = 0.0;
  for (const double v : values) largest = std::max(largest, std::abs(v));
  return largest;
}

TEST(ConvergedMotions, DeepDampedGroundWithinAHundredThousandthOfTheLimit) {
  const std::vector<common::Layer> layers = deep_damped_ground();
  const std::vector<double> input = record(4000, 4096, 2.0);
  const double tint = 0.01, acc_unit = 0.01;
  const motion::GroundMotions motions = motion::ground_motions(input, tint, layers, acc_unit);

  const std::vector<std::size_t> strain_layers = {0, 9, 17, 18};
  const std::size_t half_space = layers.size() - 1;
  const auto functions = [&](long double omega, std::span<LComplex> values) {
    const reference::Transfer t =
        reference::transfer(layers, omega, half_space, common::InputType::kOutcrop);
    values[0] = t.top[0];
    values[1] = t.top[half_space];
    // The surface's displacement and velocity relative to the top of the half-space.
    const LComplex relative = (t.top[0] - t.top[half_space]) * static_cast<long double>(acc_unit);
    values[2] = relative / (-omega * omega);
    values[3] = relative / (LComplex(0.0L, 1.0L) * omega);
    for (std::size_t i = 0; i < strain_layers.size(); ++i) {
      const std::size_t m = strain_layers[i];
      const LComplex g =
          static_cast<long double>(layers[m].modulus) *
          reference::modulus_factor(common::ComplexModulus::kSeed, layers[m].damping_ratio);
      // Strain per unit acceleration: the displacement is −a/ω².
      const LComplex strain = t.strain[m] * (-static_cast<long double>(acc_unit) / (omega * omega));
      values[4 + 2 * i] = strain;
      values[5 + 2 * i] = strain * g;
    }
  };
  const auto limit = reference::responses(input, tint, 4 + 2 * strain_layers.size(), functions);
  const std::size_t n = input.size();
  double worst_surface = 0.0;
  for (std::size_t t = 0; t < n; ++t)
    worst_surface = std::max(worst_surface, std::abs(motions.surface[t] - limit[0][t]));
  worst_surface /= peak(limit[0]);
  EXPECT_TRUE(motions.padding_converged);
  // The response spectra of the surface motion, as the program computes them from it.
  for (const double period : {0.05, 0.3, 1.0, 3.0, 10.0}) {
    motion::ResponseSpectrum program(motions.surface, tint, 2 * n),
        converged(limit[0], tint, 2 * n);
    const double expected = converged.pseudo_acceleration(period, 0.05);
    EXPECT_NEAR(program.pseudo_acceleration(period, 0.05), expected, 1e-5 * expected) << period;
  }
  EXPECT_LE(worst_surface, 1e-5);
  EXPECT_NEAR(motions.peak_acceleration_top[half_space], peak(limit[1]), 1e-5 * peak(limit[1]));
  EXPECT_NEAR(motions.peak_relative_displacement_top[0], peak(limit[2]), 1e-5 * peak(limit[2]));
  EXPECT_NEAR(motions.peak_relative_velocity_top[0], peak(limit[3]), 1e-5 * peak(limit[3]));
  EXPECT_EQ(motions.peak_relative_displacement_top[half_space], 0.0);
  for (std::size_t i = 0; i < strain_layers.size(); ++i) {
    const std::size_t m = strain_layers[i];
    const double strain = peak(limit[4 + 2 * i]), stress = peak(limit[5 + 2 * i]);
    EXPECT_NEAR(motions.peak_strain_mid[m], strain, 1e-5 * strain) << "layer " << m + 1;
    EXPECT_NEAR(motions.peak_stress_mid[m], stress, 1e-5 * stress) << "layer " << m + 1;
  }
}

}  // namespace

namespace {

/// A Ricker wavelet of peak frequency `f` at `centre` s: smooth, and quiet at both ends of a
/// record much longer than its period.
std::vector<double> ricker(std::size_t n, double tint, double f, double centre) {
  std::vector<double> a(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = M_PI * f * (static_cast<double>(i) * tint - centre);
    a[i] = 100.0 * (1.0 - 2.0 * x * x) * std::exp(-x * x);
  }
  return a;
}

/// The worst |a − b| over the peak of b.
double worst(const std::vector<double>& a, const std::vector<double>& b) {
  double largest = 0.0;
  for (std::size_t t = 0; t < b.size(); ++t) largest = std::max(largest, std::abs(a[t] - b[t]));
  return largest / peak(b);
}

std::vector<double> reference_top(std::span<const double> input, double tint,
                                  std::span<const common::Layer> layers, std::size_t at,
                                  std::size_t input_layer, common::InputType type,
                                  common::ComplexModulus form) {
  return reference::responses(input, tint, 1, [&](long double omega, std::span<LComplex> values) {
    values[0] = reference::transfer(layers, omega, input_layer, type, form).top[at];
  })[0];
}

}  // namespace

TEST(ConvergedMotions, FourHundredLayersAgreeWithAnIndependentPropagator) {
  // 400 layers of 0.5 m to 2 m, Vs rising from 180 to 600 m/s, over rock of 1000 m/s.
  std::vector<common::Layer> layers;
  for (int k = 0; k < 400; ++k)
    layers.push_back(soil(0.5 + 1.5 * (k % 3) / 2.0, 1.8 + 0.001 * k, 180.0 + 1.05 * k,
                          0.02 + 0.0001 * (k % 7)));
  layers.push_back(soil(0.0, 2.3, 1000.0, 0.005));
  const std::vector<double> input = record(1000, 1024, 0.0);
  const motion::GroundMotions motions = motion::ground_motions(input, 0.01, layers, std::nullopt);
  const std::vector<double> limit =
      reference_top(input, 0.01, layers, 0, layers.size() - 1, common::InputType::kOutcrop,
                    common::ComplexModulus::kSeed);
  EXPECT_LE(worst(motions.surface, limit), 1e-6);
}

TEST(ConvergedMotions, EachComplexModulusAsItsDefinition) {
  // Strong damping, where the three forms differ by percents.
  const std::vector<common::Layer> layers = {
      soil(12.0, 1.8, 150.0, 0.2), soil(20.0, 1.9, 260.0, 0.1), soil(0.0, 2.2, 700.0, 0.02)};
  const std::vector<double> input = ricker(1024, 0.01, 3.0, 4.0);
  for (const common::ComplexModulus form :
       {common::ComplexModulus::kSeed, common::ComplexModulus::kKramer,
        common::ComplexModulus::kDormieux}) {
    const motion::GroundMotions motions =
        motion::ground_motions(input, 0.01, layers, std::nullopt, {form, std::nullopt});
    const std::vector<double> limit =
        reference_top(input, 0.01, layers, 0, layers.size() - 1, common::InputType::kOutcrop, form);
    EXPECT_LE(worst(motions.surface, limit), 1e-6) << common::complex_modulus_name(form);
  }
}

TEST(ConvergedMotions, AWithinMotionReproducesTheOutcropCase) {
  // The motion within the profile at the top of layer 4 for an outcrop input at the half-space,
  // given as the input there: the surface motion comes back the same.
  std::vector<common::Layer> layers;
  for (int k = 0; k < 8; ++k) layers.push_back(soil(6.0 + k, 1.85, 160.0 + 30.0 * k, 0.05));
  layers.push_back(soil(0.0, 2.2, 800.0, 0.01));
  const std::vector<double> outcrop = ricker(2048, 0.01, 2.0, 8.0);
  const std::size_t half_space = layers.size() - 1, borehole = 3;
  const auto seed = common::ComplexModulus::kSeed;
  const std::vector<double> within =
      reference_top(outcrop, 0.01, layers, borehole, half_space, common::InputType::kOutcrop, seed);
  const std::vector<double> surface =
      reference_top(outcrop, 0.01, layers, 0, half_space, common::InputType::kOutcrop, seed);
  const motion::GroundModel at_borehole{
      seed, common::InputLocation{borehole, common::InputType::kWithin}};
  const motion::GroundMotions motions =
      motion::ground_motions(within, 0.01, layers, std::nullopt, at_borehole);
  EXPECT_LE(worst(motions.surface, surface), 1e-6);
  // And the outcrop input at the half-space, as the program takes it by default.
  EXPECT_LE(worst(motion::ground_motions(outcrop, 0.01, layers, std::nullopt).surface, surface),
            1e-6);
}
