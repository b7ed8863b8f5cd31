#include "motion/ground_motions.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <sstream>
#include <tuple>
#include <utility>

#include "common/constants.h"
#include "layered/layer_matrices.h"
#include "motion/ground_transfer.h"
#include "motion/largest_magnitude.h"
#include "motion/padding_folding.h"
#include "motion/real_transform.h"

namespace motion {

Complex quasi_static_strain(const GroundTransfer& ground, std::span<const common::Layer> layers,
                            std::size_t m) {
  double mass = 0.0;  // above the middle of layer m, per unit area
  for (std::size_t k = 0; k < m; ++k) mass += layers[k].density * layers[k].thickness;
  mass += 0.5 * layers[m].density * layers[m].thickness;
  return mass / ground.modulus(m);
}

Complex quasi_static_relative_displacement(const GroundTransfer& ground,
                                           std::span<const common::Layer> layers, std::size_t m,
                                           std::size_t input) {
  // Within layer i the strain grows linearly with the mass above: over its thickness it sums to
  // (mass above its top·h + rho·h²/2)/G*.
  Complex sum = 0.0;
  double mass = 0.0;  // above the top of layer i
  const std::size_t from = std::min(m, input), to = std::max(m, input);
  for (std::size_t i = 0; i < to; ++i) {
    const double h = layers[i].thickness, rho = layers[i].density;
    if (i >= from) sum += (mass * h + 0.5 * rho * h * h) / ground.modulus(i);
    mass += rho * h;
  }
  return m < input ? -sum : sum;
}

namespace {

// The responses of i·sign(θ)·w(θ) and |θ|·w(θ), w(θ) = (1 + cos θ)/2, θ = ω·tint in (−π, π]:
// the step and the kink of a transfer function at zero frequency, with a window that takes them
// smoothly to zero at the Nyquist frequency, so that nothing else is added there. Their
// coefficients, exact, are those of i·sign(θ), −(1 − (−1)^k)/(πk), and of |θ|, π/2 at 0 and
// ((−1)^k − 1)/(πk²) elsewhere, averaged with their neighbours as the cosine shifts them.
double of_sign(long long k) {
  return k % 2 == 0 ? 0.0 : -2.0 / (common::kPi * static_cast<double>(k));
}
double of_magnitude(long long k) {
  if (k == 0) return 0.5 * common::kPi;
  const double kk = static_cast<double>(k);
  return k % 2 == 0 ? 0.0 : -2.0 / (common::kPi * kk * kk);
}
template <class F>
double windowed(F f, long long k) {
  return 0.5 * f(k) + 0.25 * (f(k + 1) + f(k - 1));
}
double window(double theta) { return 0.5 * (1.0 + std::cos(theta)); }

// N' times what the padded transform misses of the response with the coefficients `lag`
// (lag(−k) = parity·lag(k)) to the input, over the first `kept` samples; `sampled(θ)` is the
// transfer function the transform samples.
template <class Lag, class Sampled>
std::vector<double> missing(std::span<const Complex> input_spectrum, std::size_t n,
                            std::size_t padded, std::size_t kept, TransformCache& transforms,
                            Lag lag, double parity, Sampled sampled) {
  RealTransform& transform = transforms(padded);
  std::vector<double> lags(padded, 0.0);
  lags[0] = lag(0);
  for (std::size_t k = 1; k < n; ++k) {
    lags[k] = lag(static_cast<long long>(k));
    lags[padded - k] = parity * lags[k];
  }
  std::vector<Complex> lag_spectrum(transform.bins());
  transform.forward(lags, lag_spectrum);
  const std::span<Complex> spectrum = transform.spectrum_buffer();
  const double d_theta = common::kTwoPi / static_cast<double>(padded);
  for (std::size_t j = 0; j < spectrum.size(); ++j)
    spectrum[j] =
        (lag_spectrum[j] - sampled(j, static_cast<double>(j) * d_theta)) * input_spectrum[j];
  transform.inverse_in_place();
  const std::span<const double> signal = transform.signal_buffer();
  return std::vector<double>(signal.begin(), signal.begin() + static_cast<std::ptrdiff_t>(kept));
}

// The missing parts of the step's and the kink's responses (see PaddingRemainder), over the
// first `kept` samples.
std::pair<std::vector<double>, std::vector<double>> missing_parts(
    std::span<const Complex> input_spectrum, std::size_t n, std::size_t padded, std::size_t kept,
    TransformCache& transforms) {
  const std::size_t nyquist = padded / 2;
  // The window at every bin, once for both.
  std::vector<double> windows(nyquist + 1);
  const double d_theta = common::kTwoPi / static_cast<double>(padded);
  for (std::size_t j = 0; j <= nyquist; ++j) windows[j] = window(static_cast<double>(j) * d_theta);
  // The transform samples sign(θ) as 0 at θ = 0, the mean of both sides, as a sampled step is.
  std::vector<double> step = missing(
      input_spectrum, n, padded, kept, transforms, [](long long k) { return windowed(of_sign, k); },
      -1.0,
      [&](std::size_t j, double) {
        return j > 0 && j < nyquist ? Complex(0.0, windows[j]) : Complex(0.0, 0.0);
      });
  std::vector<double> slope = missing(
      input_spectrum, n, padded, kept, transforms,
      [](long long k) { return windowed(of_magnitude, k); }, 1.0,
      [&](std::size_t j, double theta) { return Complex(theta * windows[j], 0.0); });
  return {std::move(step), std::move(slope)};
}

}  // namespace

PaddingRemainder::PaddingRemainder(std::span<const Complex> input_spectrum, std::size_t n,
                                   std::size_t padded, TransformCache& transforms)
    : n_(n) {
  std::tie(step_, slope_) = missing_parts(input_spectrum, n, padded, n, transforms);
}

double PaddingRemainder::peak(std::span<const double> signal, const Kink& kink) const {
  if (kink.jump == 0.0 && kink.slope == 0.0) return finite_peak(signal.first(n_));
  double peak = 0.0, poison = 0.0;
  for (std::size_t t = 0; t < n_; ++t) {
    const double value = signal[t] + kink.jump * step_[t] + kink.slope * slope_[t];
    poison += value - value;
    peak = std::max(peak, std::abs(value));
  }
  return poison == 0.0 ? peak : std::nan("");
}

void PaddingRemainder::add(std::span<const double> signal, const Kink& kink, double scale,
                           std::span<double> out) const {
  for (std::size_t t = 0; t < n_; ++t)
    out[t] = (signal[t] + kink.jump * step_[t] + kink.slope * slope_[t]) * scale;
}

std::vector<Complex> displacement_spectrum(std::span<const Complex> input_spectrum, double d_omega,
                                           double acc_unit) {
  std::vector<Complex> displacement(input_spectrum.size());
  for (std::size_t j = 1; j < displacement.size(); ++j) {
    const double omega = static_cast<double>(j) * d_omega;
    displacement[j] = input_spectrum[j] * (-acc_unit / (omega * omega));
  }
  return displacement;
}

void strain_spectrum(std::span<const Complex> strain, std::span<const Complex> displacement,
                     Complex input_mean, double acc_unit, Complex at_zero, Complex factor,
                     std::span<Complex> spectrum) {
  const double* s = reinterpret_cast<const double*>(strain.data());
  const double* d = reinterpret_cast<const double*>(displacement.data());
  double* o = reinterpret_cast<double*>(spectrum.data());
  const std::size_t bins = spectrum.size();
  for (std::size_t j = 1; j < bins; ++j) {
    const double sr = s[2 * j], si = s[2 * j + 1], dr = d[2 * j], di = d[2 * j + 1];
    o[2 * j] = sr * dr - si * di;
    o[2 * j + 1] = sr * di + si * dr;
  }
  if (factor != Complex(1.0, 0.0)) {
    const double fr = factor.real(), fi = factor.imag();
    for (std::size_t j = 1; j < bins; ++j) {
      const double zr = o[2 * j], zi = o[2 * j + 1];
      o[2 * j] = zr * fr - zi * fi;
      o[2 * j + 1] = zr * fi + zi * fr;
    }
  }
  spectrum[0] = (acc_unit * at_zero.real()) * input_mean;
}

GroundKinks ground_kinks(const GroundTransfer& ground, std::span<const common::Layer> layers,
                         double time_step, std::optional<double> acc_unit,
                         std::size_t input_layer) {
  // Two frequencies at which a wave crosses the whole ground in 1e-4 of its period and less:
  // far enough below every resonance for h0 + h1·θ + h2·θ² to hold, far enough above zero for
  // the differences to keep their digits. h1 from both, with h2 eliminated.
  double travel = 0.0;
  for (std::size_t k = 0; k + 1 < layers.size(); ++k)
    travel += layers[k].thickness / layers[k].velocity;
  const double d_omega = 1e-4 / std::max(travel, 1e-300);
  const double d_theta = d_omega * time_step;
  GroundKinks kinks;
  const auto kink = [&](Complex h0, Complex h1, Complex h2) {
    const Complex slope = (4.0 * (h1 - h0) - (h2 - h0)) / (2.0 * d_theta);
    return Kink{h0.imag(), slope.real()};
  };
  std::vector<Complex> input_top;
  ground.sweep(
      d_omega, 3, true,
      [&](std::size_t m, std::span<const Complex> top, std::span<const Complex> strain) {
        kinks.top.push_back(kink(Complex(1.0, 0.0), top[1], top[2]));
        if (!acc_unit) return;
        const auto omega = [&](std::size_t j) { return static_cast<double>(j) * d_omega; };
        // Displacement and velocity relative to the input's layer: (top − input_top)·a over
        // −ω² and over iω.
        const auto relative = [&](std::size_t j) { return top[j] - input_top[j]; };
        const Complex at_rest =
            *acc_unit * quasi_static_relative_displacement(ground, layers, m, input_layer);
        const auto displacement = [&](std::size_t j) {
          return relative(j) * (-*acc_unit / (omega(j) * omega(j)));
        };
        const auto velocity = [&](std::size_t j) {
          return relative(j) * Complex(0.0, -*acc_unit / omega(j));
        };
        kinks.relative_displacement.push_back(kink(at_rest, displacement(1), displacement(2)));
        kinks.relative_velocity.push_back(kink(Complex(0.0, 0.0), velocity(1), velocity(2)));
        if (strain.empty()) return;
        const Complex at_zero = *acc_unit * quasi_static_strain(ground, layers, m);
        const auto per_acceleration = [&](std::size_t j) {
          return strain[j] * (-*acc_unit / (omega(j) * omega(j)));
        };
        kinks.strain.push_back(kink(at_zero, per_acceleration(1), per_acceleration(2)));
        const Complex modulus = ground.modulus(m);
        kinks.stress.push_back(
            kink(at_zero * modulus, per_acceleration(1) * modulus, per_acceleration(2) * modulus));
      },
      &input_top);
  return kinks;
}

namespace {}  // namespace

namespace {

// row[t] += row[t + half] for t < half.
void fold_in_place(std::vector<double>& row, std::size_t half) {
  for (std::size_t t = 0; t < half; ++t) row[t] += row[t + half];
}

}  // namespace

Folding::Folding(std::span<const Complex> input_spectrum, std::size_t n, std::size_t padded,
                 std::size_t levels, TransformCache& transforms)
    : n_(n), padded_(padded), levels_(levels) {
  auto [step, slope] =
      missing_parts(input_spectrum, n, padded, levels > 1 ? padded : n, transforms);
  step_.resize(levels * n);
  slope_.resize(levels * n);
  const auto keep = [&](std::vector<double>& row, std::size_t level, std::vector<double>& to) {
    std::copy_n(row.begin(), n, to.begin() + static_cast<std::ptrdiff_t>(level * n));
  };
  keep(step, 0, step_);
  keep(slope, 0, slope_);
  for (std::size_t level = 1; level < levels; ++level) {
    fold_in_place(step, padded >> level);
    fold_in_place(slope, padded >> level);
    keep(step, level, step_);
    keep(slope, level, slope_);
  }
  if (levels > 1) scratch_.resize(padded / 2);
}

namespace {

// The motions of the padded lengths P = `padded`, P/2, ... (`levels` of them, the longest
// first), from the transforms of P points alone.
std::vector<GroundMotions> motions_on(std::span<const double> input, double time_step,
                                      std::span<const common::Layer> layers,
                                      std::optional<double> acc_unit, const GroundTransfer& ground,
                                      const GroundKinks& kinks, std::size_t padded,
                                      std::size_t levels, TransformCache& transforms) {
  const std::size_t n = input.size();
  RealTransform& transform = transforms(padded);
  const std::size_t bins = transform.bins();
  std::vector<Complex> input_spectrum(bins);
  transform.forward(input, input_spectrum);
  const double df = 1.0 / (static_cast<double>(padded) * time_step);
  const double d_omega = common::kTwoPi * df;
  Folding folding(input_spectrum, n, padded, levels, transforms);
  const std::vector<Complex> displacement =
      acc_unit ? displacement_spectrum(input_spectrum, d_omega, *acc_unit) : std::vector<Complex>();

  // Each motion's spectrum goes straight into the transform's buffer, and its peaks are taken
  // from the transform's own output: the inverse there is unscaled, and scaling by 1/N' after
  // the largest magnitude is found gives the same peak, rounding being monotonic.
  const std::span<Complex> spectrum = transform.spectrum_buffer();
  const std::span<const double> signal = transform.signal_buffer();
  const double scale = 1.0 / static_cast<double>(padded);
  std::vector<GroundMotions> results(levels);
  for (std::size_t level = 0; level < levels; ++level) results[level].n_padded = padded >> level;
  const auto peaks = [&](const Kink& kink, std::vector<double> GroundMotions::*peak) {
    folding.each_level(signal, kink, nullptr, [&](std::size_t level, double largest) {
      (results[level].*peak).push_back(largest * scale);
    });
  };
  std::vector<double> surface(n);  // one level's surface motion, unscaled
  std::vector<Complex> input_top;
  const std::size_t input_layer = ground.input_layer();
  ground.sweep(
      d_omega, bins, true,
      [&](std::size_t m, std::span<const Complex> top, std::span<const Complex> strain) {
        for (std::size_t j = 0; j < bins; ++j) spectrum[j] = top[j] * input_spectrum[j];
        transform.inverse_in_place();
        folding.each_level(signal, kinks.top[m], m == 0 ? surface.data() : nullptr,
                           [&](std::size_t level, double largest) {
                             GroundMotions& result = results[level];
                             result.peak_acceleration_top.push_back(largest * scale);
                             if (m != 0) return;
                             result.surface.resize(n);
                             for (std::size_t t = 0; t < n; ++t)
                               result.surface[t] = surface[t] * scale;
                           });
        if (!acc_unit) return;
        // Displacement and velocity relative to the motion within the ground at the input's
        // layer: (top − input_top) times the input's displacement, and times its velocity.
        const Complex at_rest = quasi_static_relative_displacement(ground, layers, m, input_layer);
        {
          const double* t = reinterpret_cast<const double*>(top.data());
          const double* r = reinterpret_cast<const double*>(input_top.data());
          const double* d = reinterpret_cast<const double*>(displacement.data());
          double* o = reinterpret_cast<double*>(spectrum.data());
          for (std::size_t j = 1; j < bins; ++j) {
            const double xr = t[2 * j] - r[2 * j], xi = t[2 * j + 1] - r[2 * j + 1];
            o[2 * j] = xr * d[2 * j] - xi * d[2 * j + 1];
            o[2 * j + 1] = xr * d[2 * j + 1] + xi * d[2 * j];
          }
          spectrum[0] = (*acc_unit * at_rest.real()) * input_spectrum[0];
          transform.inverse_in_place();
          peaks(kinks.relative_displacement[m], &GroundMotions::peak_relative_displacement_top);
          // Velocity = displacement·iω.
          for (std::size_t j = 1; j < bins; ++j) {
            const double xr = t[2 * j] - r[2 * j], xi = t[2 * j + 1] - r[2 * j + 1];
            const double omega = static_cast<double>(j) * d_omega;
            const double dr = -omega * d[2 * j + 1], di = omega * d[2 * j];
            o[2 * j] = xr * dr - xi * di;
            o[2 * j + 1] = xr * di + xi * dr;
          }
          spectrum[0] = 0.0;
          transform.inverse_in_place();
          peaks(kinks.relative_velocity[m], &GroundMotions::peak_relative_velocity_top);
        }
        if (strain.empty()) return;
        const Complex at_zero = quasi_static_strain(ground, layers, m);
        strain_spectrum(strain, displacement, input_spectrum[0], *acc_unit, at_zero,
                        Complex(1.0, 0.0), spectrum);
        transform.inverse_in_place();
        peaks(kinks.strain[m], &GroundMotions::peak_strain_mid);
        // τ = G*·γ, applied to the spectrum: the stress lags the strain. Its transfer
        // function tends to the weight above over the area, the same from both sides.
        const Complex modulus = ground.modulus(m);
        strain_spectrum(strain, displacement, input_spectrum[0], *acc_unit, at_zero * modulus,
                        modulus, spectrum);
        transform.inverse_in_place();
        peaks(kinks.stress[m], &GroundMotions::peak_stress_mid);
      },
      &input_top);
  return results;
}

}  // namespace

double ringing_decay_rate(const GroundTransfer& ground, std::span<const common::Layer> layers,
                          double time_step) {
  double travel = 0.0;
  for (std::size_t k = 0; k + 1 < layers.size(); ++k)
    travel += layers[k].thickness / layers[k].velocity;
  // The fundamental lies near a quarter wave across the ground. With damping that does not
  // depend on frequency each higher resonance dies away faster, and the half-space's radiation
  // takes about as much from each, so the lowest few tell the slowest.
  const double fundamental = common::kTwoPi / (4.0 * std::max(travel, 1e-300));
  const double d_omega = fundamental / 32.0;
  const double highest = std::min(common::kPi / time_step, 8.0 * fundamental);
  const std::size_t bins = std::max<std::size_t>(4, static_cast<std::size_t>(highest / d_omega));
  std::vector<double> inverse_power(bins);  // 1/|surface/input|^2
  ground.sweep(d_omega, bins, true,
               [&](std::size_t m, std::span<const Complex> top, std::span<const Complex>) {
                 if (m != 0) return;
                 for (std::size_t j = 0; j < bins; ++j) inverse_power[j] = 1.0 / std::norm(top[j]);
               });
  // Near a resonance at w0 that dies away as exp(-sigma t), 1/|H|^2 is a parabola in omega,
  // proportional to (omega - w0)^2 + sigma^2: through three bins about its least value,
  // sigma^2 = (least value)/(curvature), however coarse the bins are against the width.
  double slowest = HUGE_VAL;
  for (std::size_t j = 2; j + 1 < bins; ++j) {
    const double before = inverse_power[j - 1], here = inverse_power[j],
                 after = inverse_power[j + 1];
    if (!std::isfinite(here) || here == 0.0) return 0.0;  // no finite peak: it rings for ever
    if (!(here < before && here <= after)) continue;
    const double curvature = 0.5 * (before - 2.0 * here + after);  // per bin squared
    const double offset = 0.25 * (before - after) / curvature;     // of the least, in bins
    const double least = here - curvature * offset * offset;
    const double sigma = least > 0.0 ? std::sqrt(least / curvature) * d_omega : 0.0;
    slowest = std::min(slowest, sigma);
  }
  return slowest;
}

namespace {

bool within(double a, double b, double size, double agreement = kPaddingAgreement) {
  return std::abs(a - b) <= agreement * size;
}

// How far two padded lengths are from agreeing: the largest of |a − b| over what agree()
// allows, so at most 1 where they agree (and infinite where a value is not finite or nothing
// is allowed). Only a guide to the next length to try: padded_motions_agree() decides.
double disagreement(const GroundMotions& shorter, const GroundMotions& longer) {
  double worst = 0.0;
  const auto add = [&](double a, double b, double allowed) {
    const double d = std::abs(a - b);
    if (d == 0.0) return;
    const double share = d / allowed;  // infinite where nothing is allowed
    worst = std::isnan(share) ? HUGE_VAL : std::max(worst, share);
  };
  const double surface_peak = largest_magnitude(longer.surface);
  for (std::size_t i = 0; i < longer.surface.size(); ++i)
    add(shorter.surface[i], longer.surface[i], kSurfaceAgreement * surface_peak);
  const auto peaks = [&](const std::vector<double>& a, const std::vector<double>& b) {
    for (std::size_t m = 0; m < b.size(); ++m) add(a[m], b[m], kPaddingAgreement * b[m]);
  };
  const auto profile = [&](const std::vector<double>& a, const std::vector<double>& b) {
    const double largest = largest_magnitude(b);
    for (std::size_t m = 0; m < b.size(); ++m) add(a[m], b[m], kPaddingAgreement * largest);
  };
  peaks(shorter.peak_acceleration_top, longer.peak_acceleration_top);
  profile(shorter.peak_relative_displacement_top, longer.peak_relative_displacement_top);
  profile(shorter.peak_relative_velocity_top, longer.peak_relative_velocity_top);
  peaks(shorter.peak_strain_mid, longer.peak_strain_mid);
  peaks(shorter.peak_stress_mid, longer.peak_stress_mid);
  return worst;
}

}  // namespace

// Whether the motions of two padded lengths agree: every sample of the surface motion and every
// peak, each against the peak of its own quantity (NaN never agrees).
bool padded_motions_agree(const GroundMotions& shorter, const GroundMotions& longer) {
  const double surface_peak = largest_magnitude(longer.surface);
  for (std::size_t i = 0; i < longer.surface.size(); ++i)
    if (!within(shorter.surface[i], longer.surface[i], surface_peak, kSurfaceAgreement))
      return false;
  const auto peaks_agree = [](const std::vector<double>& a, const std::vector<double>& b) {
    for (std::size_t m = 0; m < b.size(); ++m)
      if (!within(a[m], b[m], b[m])) return false;
    return true;
  };
  // The relative motions vanish towards the input's layer, where no share of their own would
  // settle: they are held to the largest over the profile, the surface's.
  const auto profile_agrees = [](const std::vector<double>& a, const std::vector<double>& b) {
    const double largest = largest_magnitude(b);
    for (std::size_t m = 0; m < b.size(); ++m)
      if (!within(a[m], b[m], largest)) return false;
    return true;
  };
  return peaks_agree(shorter.peak_acceleration_top, longer.peak_acceleration_top) &&
         profile_agrees(shorter.peak_relative_displacement_top,
                        longer.peak_relative_displacement_top) &&
         profile_agrees(shorter.peak_relative_velocity_top, longer.peak_relative_velocity_top) &&
         peaks_agree(shorter.peak_strain_mid, longer.peak_strain_mid) &&
         peaks_agree(shorter.peak_stress_mid, longer.peak_stress_mid);
}

GroundMotions ground_motions(std::span<const double> input, double time_step,
                             std::span<const common::Layer> layers, std::optional<double> acc_unit,
                             const GroundModel& model, TransformCache* transforms,
                             std::optional<std::size_t> padded) {
  TransformCache own;
  TransformCache& cache = transforms != nullptr ? *transforms : own;
  const GroundTransfer ground(layers, model);
  const GroundKinks kinks = ground_kinks(ground, layers, time_step, acc_unit, ground.input_layer());
  const std::size_t n = input.size();
  if (padded) {
    GroundMotions result = std::move(
        motions_on(input, time_step, layers, acc_unit, ground, kinks, *padded, 1, cache).front());
    result.padding_converged = true;
    return result;
  }
  // The lengths tried are kPaddingFactor·N, twice that, and so on up to the longest; the first
  // that agrees with the one before it is kept.
  const std::size_t shortest = kPaddingFactor * n;
  const std::size_t limit =
      std::max(shortest, std::min(kLongestPadding, kLongestPaddingFactor * n));
  std::size_t longest = shortest;
  while (2 * longest <= limit) longest *= 2;
  std::size_t low = shortest;  // the shortest length of the ladder not yet told apart
  std::size_t length = std::min(longest, 2 * shortest);
  // The first length transformed: the one the ground's ringing asks for. Two lengths L/2 and L
  // agree once what rings on after the record's end, taken as a third of the peak, has fallen
  // to the agreement asked of the peaks by L/2. The folds then confirm it, or the ladder goes
  // on; a guess too long costs time, never the length written, and the ringing share is set
  // low enough that few guesses are (on grounds of 9 to 20 layers, 1 to 10 % damping, a
  // thirtieth of the records tried).
  const double rate = ringing_decay_rate(ground, layers, time_step);
  const double decay = -std::log(3.0 * kPaddingAgreement);
  while (length < longest &&
         !(rate * static_cast<double>(length / 2 - std::min(length / 2, n)) * time_step >= decay))
    length *= 2;
  for (;;) {
    std::size_t levels = 1;
    while ((low << (levels - 1)) < length) ++levels;
    std::vector<GroundMotions> results =
        motions_on(input, time_step, layers, acc_unit, ground, kinks, length, levels, cache);
    for (std::size_t i = levels - 1; i >= 1; --i) {
      if (padded_motions_agree(results[i], results[i - 1])) {
        results[i - 1].padding_converged = true;
        return std::move(results[i - 1]);
      }
    }
    if (length >= longest) return std::move(results.front());
    // The next length: twice this one where the last pair is within what one doubling gains,
    // else four times (one transform there gives both). A doubling gains at least a factor of
    // 4 once the ringing has died away (what is left decays as 1/N'^2), and far more while
    // it rings; the last two pairs, where known, tell which.
    const double last = disagreement(results[1], results[0]);
    const double gain = levels > 2 ? disagreement(results[2], results[1]) / last : 4.0;
    low = length;
    length = std::min(longest, (last <= std::max(gain, 4.0) ? 2 : 4) * length);
  }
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
