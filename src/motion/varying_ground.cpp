#include "motion/varying_ground.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/constants.h"
#include "motion/largest_magnitude.h"

namespace motion {

namespace {

// Beyond this a bin's amplitudes are brought back by a power of two, as GroundTransfer does.
constexpr double kRescaleAbove = 0x1p256;

// The slope per grid step at point k of a monotone piecewise cubic through `values`: the
// harmonic mean of the secants on both sides where they have the same sign, else 0, and 0 at
// both ends (Fritsch and Butland 1984).
double slope(const std::vector<double>& values, std::size_t k) {
  if (k == 0 || k + 1 >= values.size()) return 0.0;
  const double left = values[k] - values[k - 1], right = values[k + 1] - values[k];
  if (!(left * right > 0.0)) return 0.0;
  return 2.0 * left * right / (left + right);
}

// Between the grid's points a cubic Hermite with those slopes: continuous in its slope, so that
// the transfer functions have no kink at every grid point (whose responses would decay as 1/t²
// and keep the padding from settling), and within the values at both ends of its interval, so
// that G/Gmax stays at most 1 and the damping positive.
double interpolated(const std::vector<double>& values, double step_hz, double frequency_hz) {
  const std::size_t last = values.size() - 1;
  const double at = step_hz > 0.0 ? frequency_hz / step_hz : 0.0;
  if (!(at < static_cast<double>(last))) return values[last];
  if (!(at > 0.0)) return values[0];
  const auto i = static_cast<std::size_t>(at);
  // Flat between two equal values (both slopes are 0): exactly that value.
  if (values[i] == values[i + 1]) return values[i];
  const double t = at - static_cast<double>(i), t2 = t * t, t3 = t2 * t;
  return (2.0 * t3 - 3.0 * t2 + 1.0) * values[i] + (t3 - 2.0 * t2 + t) * slope(values, i) +
         (3.0 * t2 - 2.0 * t3) * values[i + 1] + (t3 - t2) * slope(values, i + 1);
}

}  // namespace

double FrequencyProperties::gmod_at(std::size_t m, double frequency_hz) const {
  return interpolated(gmod[m], step_hz, frequency_hz);
}

double FrequencyProperties::damping_at(std::size_t m, double frequency_hz) const {
  return interpolated(damping[m], step_hz, frequency_hz);
}

FrequencyProperties constant_properties(std::span<const common::Layer> layers, std::size_t points,
                                        double step_hz) {
  FrequencyProperties properties;
  properties.step_hz = step_hz;
  for (std::size_t k = 0; k + 1 < layers.size(); ++k) {
    properties.gmod.emplace_back(points, layers[k].modulus);
    properties.damping.emplace_back(points, layers[k].damping_ratio);
  }
  return properties;
}

VaryingGround::VaryingGround(std::span<const common::Layer> layers,
                             const FrequencyProperties& properties, const GroundModel& model)
    : layers_(layers.begin(), layers.end()),
      properties_(properties),
      model_(model),
      low_layers_(layers.begin(), layers.end()),
      low_([&] {
        // The properties at the first frequency above zero hold down to zero.
        for (std::size_t m = 0; m < properties_.gmod.size(); ++m) {
          std::vector<double>& gmod = properties_.gmod[m];
          std::vector<double>& damping = properties_.damping[m];
          if (gmod.size() >= 2) gmod[0] = gmod[1];
          if (damping.size() >= 2) damping[0] = damping[1];
          common::Layer& layer = low_layers_[m];
          layer.modulus = gmod.front();
          layer.velocity = std::sqrt(layer.modulus / layer.density);
          layer.damping_ratio = damping.front();
        }
        return GroundTransfer(low_layers_, model);
      }()) {}

Complex VaryingGround::modulus_at(std::size_t m, double frequency_hz) const {
  if (m + 1 >= layers_.size())
    return layers_[m].modulus * modulus_factor(model_.modulus, layers_[m].damping_ratio);
  return properties_.gmod_at(m, frequency_hz) *
         modulus_factor(model_.modulus, properties_.damping_at(m, frequency_hz));
}

void VaryingGround::velocities(std::size_t k, double d_omega, std::vector<Complex>& out) const {
  for (std::size_t j = 0; j < out.size(); ++j)
    out[j] = std::sqrt(modulus_at(k, static_cast<double>(j) * d_omega / common::kTwoPi) /
                       layers_[k].density);
}

void VaryingGround::cross(std::size_t k, double d_omega, const std::vector<Complex>& velocity,
                          const std::vector<Complex>& velocity_below, std::vector<Complex>& a,
                          std::vector<Complex>& b, std::vector<int>& exponent, Complex* top,
                          Complex* strain) const {
  const Complex i(0.0, 1.0);
  const double rho = layers_[k].density, rho_below = layers_[k + 1].density;
  const double half_thickness = 0.5 * layers_[k].thickness;
  for (std::size_t j = 0; j < a.size(); ++j) {
    const double omega = static_cast<double>(j) * d_omega;
    const Complex alpha = (rho * velocity[j]) / (rho_below * velocity_below[j]);
    const Complex wave_number = omega / velocity[j];
    const Complex up = std::exp(i * wave_number * half_thickness);
    const Complex down = 1.0 / up;
    if (top) top[j] = a[j] + b[j];
    const Complex middle_up = a[j] * up, middle_down = b[j] * down;
    if (strain) strain[j] = i * wave_number * (middle_up - middle_down);
    const Complex p = middle_up * up, q = middle_down * down;
    a[j] = 0.5 * ((p + q) + alpha * (p - q));
    b[j] = 0.5 * ((p + q) - alpha * (p - q));
    const double largest = std::max({std::abs(a[j].real()), std::abs(a[j].imag()),
                                     std::abs(b[j].real()), std::abs(b[j].imag())});
    if (largest > kRescaleAbove && std::isfinite(largest)) {
      const int shift = std::ilogb(largest);
      a[j] = Complex(std::ldexp(a[j].real(), -shift), std::ldexp(a[j].imag(), -shift));
      b[j] = Complex(std::ldexp(b[j].real(), -shift), std::ldexp(b[j].imag(), -shift));
      exponent[j] += shift;
    }
  }
}

namespace {

// Up to this many bytes of rows a sweep keeps them all and descends once; beyond, it descends
// twice (first to the input's layer), so that a deep ground holds a few rows of bins.
constexpr std::size_t kRowsKept = std::size_t{64} << 20;

}  // namespace

void VaryingGround::sweep(double d_omega, std::size_t bins, bool with_top, const LayerRows& rows,
                          std::vector<Complex>* input_top) const {
  const std::size_t n = layers_.size() - 1;  // soil layers
  const std::size_t input = input_layer();
  const bool outcrop = !model_.input || model_.input->type == common::InputType::kOutcrop;
  const bool keep = (n + 1) * bins * (with_top ? 2 : 1) * sizeof(Complex) <= kRowsKept;
  const std::size_t kept = keep ? n + 1 : 1;
  std::vector<Complex> a(bins), b(bins), per(bins);
  std::vector<int> exponent(bins), input_exponent;
  std::vector<Complex> velocity(bins), velocity_below(bins);
  std::vector<std::vector<Complex>> top(with_top ? kept : 0, std::vector<Complex>(bins));
  std::vector<std::vector<Complex>> strain(kept, std::vector<Complex>(bins));
  std::vector<std::vector<int>> at_top(kept);
  const auto row = [&](auto& values, std::size_t k) -> auto& { return values[keep ? k : 0]; };
  const auto hand_over = [&](std::size_t k) {
    const auto per_input = [&](std::vector<Complex>& values) {
      const std::vector<int>& shifts = row(at_top, k);
      for (std::size_t j = 0; j < bins; ++j) {
        const Complex value = values[j] * per[j];
        const int shift = shifts[j] - input_exponent[j];
        values[j] = Complex(std::ldexp(value.real(), shift), std::ldexp(value.imag(), shift));
      }
    };
    if (k < n) per_input(row(strain, k));
    if (with_top) per_input(row(top, k));
    rows(k, with_top ? std::span<const Complex>(row(top, k)) : std::span<const Complex>(),
         k < n ? std::span<const Complex>(row(strain, k)) : std::span<const Complex>());
  };
  // One descent from the surface to the top of layer `last`, handing each layer over as it
  // goes when `each`.
  const auto descend = [&](std::size_t last, bool each) {
    std::fill(a.begin(), a.end(), Complex(1.0, 0.0));
    std::fill(b.begin(), b.end(), Complex(1.0, 0.0));
    std::fill(exponent.begin(), exponent.end(), 0);
    velocities(0, d_omega, velocity);
    for (std::size_t k = 0; k <= last; ++k) {
      if (k == input) {
        for (std::size_t j = 0; j < bins; ++j)
          per[j] = outcrop ? Complex(0.5, 0.0) / a[j] : Complex(1.0, 0.0) / (a[j] + b[j]);
        input_exponent = exponent;
        if (input_top) {
          input_top->resize(bins);
          for (std::size_t j = 0; j < bins; ++j) (*input_top)[j] = (a[j] + b[j]) * per[j];
        }
      }
      if (k == last && k < n && !each) return;
      row(at_top, k) = exponent;
      if (k < n) {
        velocities(k + 1, d_omega, velocity_below);
        cross(k, d_omega, velocity, velocity_below, a, b, exponent,
              with_top ? row(top, k).data() : nullptr, row(strain, k).data());
        std::swap(velocity, velocity_below);
      } else if (with_top) {
        for (std::size_t j = 0; j < bins; ++j) row(top, k)[j] = a[j] + b[j];
      }
      if (each) hand_over(k);
    }
  };
  if (keep) {
    descend(n, false);
    for (std::size_t k = 0; k <= n; ++k) hand_over(k);
  } else {
    descend(input, false);  // what every motion is divided by, first
    descend(n, true);
  }
}

namespace {

// The motions on one padded length: motion::ground_motions' own steps, with the stress's
// modulus taken at each bin's frequency.
GroundMotions varying_motions_on(std::span<const double> input, double time_step,
                                 std::optional<double> acc_unit, const VaryingGround& ground,
                                 const GroundKinks& kinks, std::size_t padded,
                                 TransformCache& transforms) {
  const std::size_t n = input.size();
  RealTransform& transform = transforms(padded);
  const std::size_t bins = transform.bins();
  std::vector<Complex> input_spectrum(bins);
  transform.forward(input, input_spectrum);
  const double df = 1.0 / (static_cast<double>(padded) * time_step);
  const double d_omega = common::kTwoPi * df;
  const PaddingRemainder remainder(input_spectrum, n, padded, transforms);
  const std::vector<Complex> displacement =
      acc_unit ? displacement_spectrum(input_spectrum, d_omega, *acc_unit) : std::vector<Complex>();
  const std::span<Complex> spectrum = transform.spectrum_buffer();
  const std::span<const double> signal = transform.signal_buffer();
  const double scale = 1.0 / static_cast<double>(padded);
  const GroundTransfer& low = ground.low();
  const std::span<const common::Layer> layers = ground.low_layers();
  GroundMotions result;
  result.n_padded = padded;
  std::vector<Complex> input_top;
  const std::size_t input_layer = ground.input_layer();
  ground.sweep(
      d_omega, bins, true,
      [&](std::size_t m, std::span<const Complex> top, std::span<const Complex> strain) {
        for (std::size_t j = 0; j < bins; ++j) spectrum[j] = top[j] * input_spectrum[j];
        transform.inverse_in_place();
        result.peak_acceleration_top.push_back(remainder.peak(signal, kinks.top[m]) * scale);
        if (m == 0) {
          result.surface.resize(n);
          remainder.add(signal, kinks.top[m], scale, result.surface);
        }
        if (!acc_unit) return;
        const Complex at_rest = quasi_static_relative_displacement(low, layers, m, input_layer);
        for (std::size_t j = 1; j < bins; ++j)
          spectrum[j] = (top[j] - input_top[j]) * displacement[j];
        spectrum[0] = (*acc_unit * at_rest.real()) * input_spectrum[0];
        transform.inverse_in_place();
        result.peak_relative_displacement_top.push_back(
            remainder.peak(signal, kinks.relative_displacement[m]) * scale);
        for (std::size_t j = 1; j < bins; ++j)
          spectrum[j] = (top[j] - input_top[j]) * displacement[j] *
                        Complex(0.0, static_cast<double>(j) * d_omega);
        spectrum[0] = 0.0;
        transform.inverse_in_place();
        result.peak_relative_velocity_top.push_back(
            remainder.peak(signal, kinks.relative_velocity[m]) * scale);
        if (strain.empty()) return;
        const Complex at_zero = quasi_static_strain(low, layers, m);
        std::vector<Complex> strains(bins);
        strain_spectrum(strain, displacement, input_spectrum[0], *acc_unit, at_zero,
                        Complex(1.0, 0.0), strains);
        std::copy(strains.begin(), strains.end(), spectrum.begin());
        transform.inverse_in_place();
        result.peak_strain_mid.push_back(remainder.peak(signal, kinks.strain[m]) * scale);
        // τ = G*·γ bin by bin, G* at the bin's frequency; at zero that of the low ground.
        for (std::size_t j = 1; j < bins; ++j)
          spectrum[j] = strains[j] * ground.modulus_at(m, static_cast<double>(j) * df);
        spectrum[0] = (*acc_unit * (at_zero * low.modulus(m)).real()) * input_spectrum[0];
        transform.inverse_in_place();
        result.peak_stress_mid.push_back(remainder.peak(signal, kinks.stress[m]) * scale);
      },
      &input_top);
  return result;
}

}  // namespace

GroundMotions varying_ground_motions(std::span<const double> input, double time_step,
                                     const VaryingGround& ground, std::optional<double> acc_unit,
                                     TransformCache* transforms,
                                     std::optional<std::size_t> padded) {
  TransformCache own;
  TransformCache& cache = transforms != nullptr ? *transforms : own;
  const GroundKinks kinks =
      ground_kinks(ground.low(), ground.low_layers(), time_step, acc_unit, ground.input_layer());
  if (padded) {
    GroundMotions result =
        varying_motions_on(input, time_step, acc_unit, ground, kinks, *padded, cache);
    result.padding_converged = true;
    return result;
  }
  const std::size_t n = input.size();
  std::size_t length = kPaddingFactor * n;
  const std::size_t longest =
      std::max(length, std::min(kLongestPadding, kLongestPaddingFactor * n));
  GroundMotions shorter =
      varying_motions_on(input, time_step, acc_unit, ground, kinks, length, cache);
  while (2 * length <= longest) {
    length *= 2;
    GroundMotions longer =
        varying_motions_on(input, time_step, acc_unit, ground, kinks, length, cache);
    longer.padding_converged = padded_motions_agree(shorter, longer);
    if (longer.padding_converged) return longer;
    shorter = std::move(longer);
  }
  return shorter;
}

}  // namespace motion
