#include "spectral/parzen_window.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "common/stop.h"

namespace spectral {

namespace {

// The equivalent-bandwidth factor of the Parzen window (280/151) and the quarter turn of its
// spectral form, to six decimals and at single precision, as the trusted spectra used them.
constexpr double kBandwidthFactor = 1.854305f;
constexpr double kQuarterTurn = 1.570796f;
static_assert(kBandwidthFactor == 1.8543050289154053);
static_assert(kQuarterTurn == 1.570796012878418);

}  // namespace

detail::ParzenWindow detail::parzen_window(int n_points, double time_step, double bandwidth) {
  if (bandwidth < 0) throw common::Stop(common::kStopPlain, kBandNegativeLine);
  if (time_step < 0) throw std::invalid_argument("negative time step");
  const double df = 1 / (static_cast<double>(n_points) * time_step);
  ParzenWindow window;
  window.u = (kBandwidthFactor / bandwidth) * df;
  // Beyond 0.5 the lag window would be longer than half the record.
  if (!(window.u <= 0.5)) throw common::Stop(common::kStopPlain, kBandTooNarrowLine);
  // 2/U steps from the centre is the first zero of the window: cut it there.
  const double first_zero = 2 / window.u;
  if (!(first_zero < kMaxWindowHalfWidth)) throw common::Stop(common::kStopPlain, kBandTooWideLine);
  window.half_width = static_cast<int>(first_zero) + 1;

  window.weights[0] = 0.75 * window.u;
  for (int d = 1; d < window.half_width; ++d) {
    const double x = (d * kQuarterTurn) * window.u;
    const double ratio = std::sin(x) / x;
    const double square = ratio * ratio;
    window.weights[static_cast<std::size_t>(d)] = 0.75 * window.u * (square * square);
  }
  return window;
}

void parzen_smooth(std::span<double> fourier_amplitude, std::span<double> power, int n_points,
                   double time_step, double bandwidth) {
  const std::size_t m = power.size();
  if (n_points < 2 || m != static_cast<std::size_t>(n_points / 2 + 1) ||
      fourier_amplitude.size() != m)
    throw std::invalid_argument("one-sided spectra of another length");

  if (bandwidth != 0) {
    const detail::ParzenWindow window = detail::parzen_window(n_points, time_step, bandwidth);
    const std::size_t l = static_cast<std::size_t>(window.half_width);
    const auto& w = window.weights;
    // The spectrum with 2L - 2 zeros on each side, so that the window never leaves the array,
    // however short the record.
    const std::size_t low = 2 * l - 2;     // index of element 1
    const std::size_t high = low + m - 1;  // index of element M
    const std::size_t total = 4 * l + m - 4;
    std::vector<double> padded(total, 0.0);
    std::vector<double> smoothed(total, 0.0);
    for (std::size_t i = 0; i < m; ++i) padded[low + i] = power[i];

    // The elements and L - 1 places beyond each end, each the weighted sum of its neighbours.
    for (std::size_t i = l - 1; i <= total - l; ++i) {
      double s = w[0] * padded[i];
      for (std::size_t d = 1; d < l; ++d) s = (padded[i - d] + padded[i + d]) * w[d] + s;
      smoothed[i] = s;
    }
    // A power spectrum is even about both ends: what the window carried past an end belongs to
    // the mirror element inside.
    for (std::size_t d = 1; d < l; ++d) {
      smoothed[low + d] = smoothed[low + d] + smoothed[low - d];
      smoothed[high - d] = smoothed[high - d] + smoothed[high + d];
    }
    for (std::size_t i = 0; i < m; ++i) power[i] = smoothed[low + i];
  }

  // The inverse of the power spectrum's definition from the Fourier amplitude.
  const double df = 1 / (static_cast<double>(n_points) * time_step);
  const double duration = 1 / df;
  fourier_amplitude[0] = std::sqrt(duration * power[0]);
  for (std::size_t k = 1; k + 1 < m; ++k) fourier_amplitude[k] = std::sqrt(duration * power[k] / 2);
  fourier_amplitude[m - 1] = std::sqrt(duration * power[m - 1]);
}

}  // namespace spectral
