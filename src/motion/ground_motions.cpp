#include "motion/ground_motions.h"

#include <algorithm>
#include <cmath>

#include "motion/ground_transfer.h"
#include "motion/real_transform.h"

namespace motion {

namespace {

constexpr double kTwoPi = 2.0 * 3.141592653589793;

double peak_of(std::span<const double> values) {
  double peak = 0;
  for (const double v : values) peak = std::max(peak, std::abs(v));
  return peak;
}

}  // namespace

GroundMotions ground_motions(std::span<const double> input, double time_step,
                             std::span<const common::Layer> layers, std::optional<double> acc_unit,
                             TransformCache* transforms) {
  const std::size_t n = input.size();
  const std::size_t padded = kPaddingFactor * n;
  TransformCache own;
  RealTransform& transform = (transforms != nullptr ? *transforms : own)(padded);
  const std::size_t bins = transform.bins();
  std::vector<Complex> input_spectrum(bins);
  transform.forward(input, input_spectrum);

  const GroundTransfer ground(layers);
  const std::size_t layer_count = layers.size();
  // One spectrum per layer top and per mid-layer strain, filled one frequency at a time.
  std::vector<std::vector<Complex>> top(layer_count, std::vector<Complex>(bins));
  std::vector<std::vector<Complex>> strain(layer_count - 1, std::vector<Complex>(bins));
  std::vector<Complex> top_at(layer_count), strain_at(layer_count - 1);
  const double df = 1.0 / (static_cast<double>(padded) * time_step);
  const double scale = acc_unit.value_or(1.0);
  for (std::size_t j = 0; j < bins; ++j) {
    const double omega = kTwoPi * (static_cast<double>(j) * df);
    ground.at(omega, top_at, strain_at);
    for (std::size_t m = 0; m < layer_count; ++m) top[m][j] = top_at[m] * input_spectrum[j];
    // Displacement = acceleration / (−omega²); the mean (bin 0) carries no displacement.
    const Complex displacement =
        j == 0 ? Complex(0.0, 0.0) : input_spectrum[j] * (-scale / (omega * omega));
    for (std::size_t m = 0; m + 1 < layer_count; ++m) strain[m][j] = strain_at[m] * displacement;
  }

  GroundMotions result;
  std::vector<double> history(n);
  for (std::size_t m = 0; m < layer_count; ++m) {
    transform.inverse(top[m], history);
    result.peak_acceleration_top.push_back(peak_of(history));
    if (m == 0) result.surface = history;
  }
  if (acc_unit) {
    for (std::size_t m = 0; m + 1 < layer_count; ++m) {
      transform.inverse(strain[m], history);
      result.peak_strain_mid.push_back(peak_of(history));
      // τ = G·(1 + 2i·hh)·γ, applied to the spectrum: the stress lags the strain.
      const Complex modulus = layers[m].modulus * Complex(1.0, 2.0 * layers[m].damping_ratio);
      for (Complex& z : strain[m]) z *= modulus;
      transform.inverse(strain[m], history);
      result.peak_stress_mid.push_back(peak_of(history));
    }
  }
  return result;
}

}  // namespace motion
