#include "spectral/amplitude_phase.h"

#include <cmath>
#include <stdexcept>

#include "spectral/fft.h"

namespace spectral {

double detail::phase_of(std::complex<double> value) {
  const double x = value.real();
  const double y = value.imag();
  if (x == 0 && y == 0) return 0.0;
  double theta;
  if (std::fabs(x) >= std::fabs(y)) {
    theta = std::atan(y / x);
    if (x < 0) theta = theta + kPi;
  } else {
    theta = kPi / 2 - std::atan(x / y);
    if (y < 0) theta = theta + kPi;
  }
  return std::fmod(theta + kTwoPi, kTwoPi) - kTwoPi;
}

OneSidedSpectra amplitude_phase(std::span<const std::complex<double>> spectrum, double time_step) {
  OneSidedSpectra out;
  amplitude_phase(spectrum, time_step, out);
  return out;
}

void amplitude_phase(std::span<const std::complex<double>> spectrum, double time_step,
                     OneSidedSpectra& out) {
  const std::size_t n = spectrum.size();
  if (!is_transform_length(n)) throw std::invalid_argument("spectrum length not a power of two");
  const std::size_t m = n / 2 + 1;
  const double duration = static_cast<double>(n) * time_step;  // N tint
  for (auto* values : {&out.series_amplitude, &out.fourier_amplitude, &out.power, &out.phase})
    values->resize(m);
  for (std::size_t k = 0; k < m; ++k) {
    const double x = spectrum[k].real();
    const double y = spectrum[k].imag();
    const double r = std::sqrt(y * y + x * x);
    out.series_amplitude[k] = 2 * r;
    const double famp = duration * r;
    out.fourier_amplitude[k] = famp;
    // The end elements have no partner among the negative frequencies: no doubling.
    const bool end = k == 0 || k == m - 1;
    out.power[k] = end ? famp * famp / duration : (2 * famp) * famp / duration;
    out.phase[k] = detail::phase_of(spectrum[k]);
  }
}

}  // namespace spectral
