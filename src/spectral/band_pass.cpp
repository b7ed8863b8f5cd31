#include "spectral/band_pass.h"

#include <cmath>
#include <stdexcept>

#include "spectral/fft.h"

namespace spectral {

void band_pass(std::span<std::complex<double>> spectrum, double time_step, double low_cut,
               double high_cut) {
  const int n = static_cast<int>(spectrum.size());
  const int m = n / 2 + 1;
  for (int k = 1; k <= m; ++k) {
    const double f = element_frequency(k, n, time_step);
    if (f > high_cut) spectrum[static_cast<std::size_t>(k - 1)] = 0.0;
    if (f < low_cut) spectrum[static_cast<std::size_t>(k - 1)] = 0.0;
  }
}

void impose_amplitude(std::span<const double> fourier_amplitude,
                      std::span<std::complex<double>> spectrum, double time_step, double low_cut,
                      double high_cut) {
  const int n = static_cast<int>(spectrum.size());
  const int m = n / 2 + 1;
  if (fourier_amplitude.size() != static_cast<std::size_t>(m))
    throw std::invalid_argument("Fourier amplitude of another length");
  const double duration = static_cast<double>(n) * time_step;  // N tint
  for (int i = 1; i <= n; ++i) {
    std::complex<double>& value = spectrum[static_cast<std::size_t>(i - 1)];
    int j = i;
    if (i <= m) {
      const double f = element_frequency(i, n, time_step);
      if (f < low_cut || f > high_cut) {
        value = 0.0;
        continue;
      }
    } else {
      j = n - i + 2;  // the conjugate partner: no band test of its own
    }
    const double re = value.real();
    const double im = value.imag();
    const double a = std::sqrt(re * re + im * im);
    if (a == 0) continue;
    const double famp = fourier_amplitude[static_cast<std::size_t>(j - 1)];
    value = {re * famp / duration / a, im * famp / duration / a};
  }
}

}  // namespace spectral
