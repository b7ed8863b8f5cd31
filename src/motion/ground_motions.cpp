#include "motion/ground_motions.h"

#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "motion/ground_transfer.h"
#include "motion/largest_magnitude.h"
#include "motion/real_transform.h"

namespace motion {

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

  const double df = 1.0 / (static_cast<double>(padded) * time_step);
  const double d_omega = common::kTwoPi * df;
  const TransferSpectra ground = GroundTransfer(layers).spectra(d_omega, bins);
  const std::size_t layer_count = layers.size();

  // Each motion's spectrum goes straight into the transform's buffer, and its peak is taken
  // from the transform's own output: the inverse there is unscaled, and scaling by 1/N' after
  // the largest magnitude is found gives the same peak, rounding being monotonic.
  const std::span<Complex> spectrum = transform.spectrum_buffer();
  const std::span<const double> signal = transform.signal_buffer().first(n);
  const double scale = 1.0 / static_cast<double>(padded);
  GroundMotions result;
  for (std::size_t m = 0; m < layer_count; ++m) {
    ground.top_times(m, input_spectrum, spectrum);
    transform.inverse_in_place();
    result.peak_acceleration_top.push_back(largest_magnitude(signal) * scale);
    if (m == 0) {
      result.surface.resize(n);
      for (std::size_t i = 0; i < n; ++i) result.surface[i] = signal[i] * scale;
    }
  }
  if (acc_unit) {
    // Displacement = acceleration / (−omega²); the mean (bin 0) carries no displacement.
    std::vector<Complex> displacement(bins);
    for (std::size_t j = 1; j < bins; ++j) {
      const double omega = static_cast<double>(j) * d_omega;
      displacement[j] = input_spectrum[j] * (-*acc_unit / (omega * omega));
    }
    for (std::size_t m = 0; m + 1 < layer_count; ++m) {
      ground.strain_times(m, displacement, spectrum);
      transform.inverse_in_place();
      result.peak_strain_mid.push_back(largest_magnitude(signal) * scale);
      // τ = G·(1 + 2i·hh)·γ, applied to the spectrum: the stress lags the strain.
      const Complex modulus = layers[m].modulus * Complex(1.0, 2.0 * layers[m].damping_ratio);
      ground.strain_times(m, displacement, spectrum, modulus);
      transform.inverse_in_place();
      result.peak_stress_mid.push_back(largest_magnitude(signal) * scale);
    }
  }
  return result;
}

}  // namespace motion
