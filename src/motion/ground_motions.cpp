#include "motion/ground_motions.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <sstream>

#include "common/constants.h"
#include "layered/layer_matrices.h"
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
    result.peak_acceleration_top.push_back(finite_peak(signal) * scale);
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
      result.peak_strain_mid.push_back(finite_peak(signal) * scale);
      // τ = G·(1 + 2i·hh)·γ, applied to the spectrum: the stress lags the strain.
      const Complex modulus = layers[m].modulus * Complex(1.0, 2.0 * layers[m].damping_ratio);
      ground.strain_times(m, displacement, spectrum, modulus);
      transform.inverse_in_place();
      result.peak_stress_mid.push_back(finite_peak(signal) * scale);
    }
  }
  return result;
}

std::string ground_beyond_range(std::span<const common::Layer> layers, double time_step,
                                bool gmod_as_given) {
  // A wave crossing a layer of thickness H grows by exp(omega·H·|Im(1/vc)|); the transfer keeps
  // each layer's amplitudes below 2^256 between layers and squares the half-layer factor
  // within one, so beyond about e^500 a layer's factor overflows and the motions become NaN.
  constexpr double kLargestGrowth = 500.0;
  // The softest soils have a shear-wave velocity of some 30 m/s: a velocity below 10 length
  // units a second is a unit mistake, not a soil.
  constexpr double kSlowestSoil = 10.0;
  const double highest_omega = common::kPi / time_step;
  for (std::size_t k = 0; k + 1 < layers.size(); ++k) {
    const common::Layer& layer = layers[k];
    const std::complex<double> slowness =
        1.0 / layered::complex_velocity(layer.velocity, layer.damping_ratio);
    const double growth = highest_omega * layer.thickness * std::abs(slowness.imag());
    if (!(growth > kLargestGrowth) && std::isfinite(layer.velocity) && layer.velocity > 0.0)
      continue;
    std::ostringstream text;
    text.precision(3);
    text << "layer " << k + 1 << " (" << layer.thickness << " thick, Vs = " << layer.velocity
         << ", hh = " << layer.damping_ratio << ") damps a wave at " << 0.5 / time_step
         << " Hz by a factor e^" << growth << ", beyond the range of the computation";
    if (layer.velocity < kSlowestSoil && !gmod_as_given)
      text << ": its Vs is far below any soil's";
    else if (layer.velocity < kSlowestSoil)
      text << ": gmod is in kN/m2 with rho in t/m3: " << layer.modulus
           << " makes Vs = " << layer.velocity << " m/s";
    else
      text << ": split it into thinner layers of the same soil";
    return text.str();
  }
  return {};
}

}  // namespace motion
