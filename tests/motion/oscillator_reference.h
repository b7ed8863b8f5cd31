// An independent, slow reference for response spectra: the oscillator integrated in time by
// fourth-order Runge-Kutta on the band-limited interpolation of the samples, evaluated term by
// term, its peak refined between steps by the cubic through the displacements and velocities.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <span>
#include <vector>

#include "common/constants.h"

namespace motion_test {

/// The trigonometric interpolation of `samples` zero-padded to `padded` points, evaluated on
/// the grid time_step/points_per_sample by direct sums (no transform).
inline std::vector<double> interpolate_directly(std::span<const double> samples, std::size_t padded,
                                                int points_per_sample) {
  const double pi = common::kPi;
  const std::size_t half = padded / 2;
  std::vector<std::complex<double>> x(half + 1);
  for (std::size_t j = 0; j <= half; ++j)
    for (std::size_t n = 0; n < samples.size(); ++n)
      x[j] += samples[n] * std::polar(1.0, -2.0 * pi * double(j * n % padded) / double(padded));
  std::vector<double> a(padded * points_per_sample);
  for (std::size_t k = 0; k < a.size(); ++k) {
    const double s = double(k) / points_per_sample;  // time in samples
    double v = x[0].real() + x[half].real() * std::cos(pi * s);
    for (std::size_t j = 1; j < half; ++j)
      v += 2.0 * (x[j] * std::polar(1.0, 2.0 * pi * double(j) * s / double(padded))).real();
    a[k] = v / double(padded);
  }
  return a;
}

/// PSA from rest over [0, P·tint], the whole grid `a` (step `fine_step`, two points per
/// Runge-Kutta step).
inline double reference_psa(std::span<const double> a, double fine_step, double period,
                            double zeta) {
  const double omega = 2.0 * common::kPi / period;
  const double h = 2.0 * fine_step;
  const auto accel = [&](double u, double v, double ground) {
    return -ground - 2.0 * zeta * omega * v - omega * omega * u;
  };
  const std::size_t steps = a.size() / 2;
  std::vector<double> u(steps + 1), v(steps + 1);
  for (std::size_t k = 0; k < steps; ++k) {
    const double g0 = a[2 * k], g1 = a[2 * k + 1], g2 = 2 * k + 2 < a.size() ? a[2 * k + 2] : a[0];
    const double u0 = u[k], v0 = v[k];
    const double k1u = v0, k1v = accel(u0, v0, g0);
    const double k2u = v0 + 0.5 * h * k1v, k2v = accel(u0 + 0.5 * h * k1u, k2u, g1);
    const double k3u = v0 + 0.5 * h * k2v, k3v = accel(u0 + 0.5 * h * k2u, k3u, g1);
    const double k4u = v0 + h * k3v, k4v = accel(u0 + h * k3u, k4u, g2);
    u[k + 1] = u0 + h / 6.0 * (k1u + 2 * k2u + 2 * k3u + k4u);
    v[k + 1] = v0 + h / 6.0 * (k1v + 2 * k2v + 2 * k3v + k4v);
  }
  double largest = 0;
  for (std::size_t k = 0; k <= steps; ++k) largest = std::max(largest, std::abs(u[k]));
  double peak = largest;
  for (std::size_t k = 0; k < steps; ++k) {
    if (std::abs(u[k]) < 0.98 * largest && std::abs(u[k + 1]) < 0.98 * largest) continue;
    for (int i = 1; i < 64; ++i) {  // cubic Hermite between steps k and k + 1
      const double s = i / 64.0, s2 = s * s, s3 = s2 * s;
      const double value = (2 * s3 - 3 * s2 + 1) * u[k] + (s3 - 2 * s2 + s) * h * v[k] +
                           (-2 * s3 + 3 * s2) * u[k + 1] + (s3 - s2) * h * v[k + 1];
      peak = std::max(peak, std::abs(value));
    }
  }
  return omega * omega * peak;
}

}  // namespace motion_test
