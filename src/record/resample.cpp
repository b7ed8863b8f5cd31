#include "record/resample.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>

#include "common/constants.h"

namespace record {

namespace {

struct PlanDeleter {
  void operator()(fftw_plan_s* plan) const { fftw_destroy_plan(plan); }
};
using Plan = std::unique_ptr<fftw_plan_s, PlanDeleter>;

/// p/q close to `ratio` (relative error below 1e-12, or the best with q up to 100000), by
/// continued fractions: the padded length must be a multiple of q so that both grids share
/// one period.
void rational_approximation(double ratio, std::int64_t& p, std::int64_t& q) {
  std::int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  double x = ratio;
  p = std::llround(ratio);
  q = 1;
  for (int step = 0; step < 40; ++step) {
    const double a = std::floor(x);
    const auto ai = static_cast<std::int64_t>(a);
    const std::int64_t p2 = ai * p1 + p0;
    const std::int64_t q2 = ai * q1 + q0;
    if (q2 > 100000) break;
    p = p2;
    q = q2;
    if (std::fabs(static_cast<double>(p) / static_cast<double>(q) - ratio) <= 1e-12 * ratio) break;
    const double fraction = x - a;
    if (fraction < 1e-15) break;
    x = 1.0 / fraction;
    p0 = p1;
    q0 = q1;
    p1 = p2;
    q1 = q2;
  }
  if (p < 1) p = 1;
}

}  // namespace

Resampled resample(std::span<const double> values, double dt, double new_dt) {
  Resampled out;
  out.time_step = new_dt;
  const std::size_t n = values.size();
  if (n == 0) return out;

  // Samples per sample, as a fraction p/q: N old samples span M = N p / q new ones.
  std::int64_t p = 1, q = 1;
  rational_approximation(dt / new_dt, p, q);
  // Zeros after the record keep the filter's ringing from wrapping round onto its start.
  const auto pad = static_cast<std::size_t>(std::ceil(100.0 * std::max(new_dt / dt, 1.0)));
  const auto multiple = static_cast<std::size_t>(q);
  const std::size_t big_n = (n + pad + multiple - 1) / multiple * multiple;
  const std::size_t big_m = big_n / multiple * static_cast<std::size_t>(p);

  std::vector<double> padded(big_n, 0.0);
  std::copy(values.begin(), values.end(), padded.begin());
  std::vector<std::complex<double>> spectrum(big_n / 2 + 1);
  const Plan forward(fftw_plan_dft_r2c_1d(static_cast<int>(big_n), padded.data(),
                                          reinterpret_cast<fftw_complex*>(spectrum.data()),
                                          FFTW_ESTIMATE));
  fftw_execute(forward.get());

  std::vector<std::complex<double>> target(big_m / 2 + 1, 0.0);
  const double period = static_cast<double>(big_n) * dt;
  const double nyquist = 0.5 / new_dt;
  out.low_pass = new_dt > dt;
  out.pass_edge_hz = 0.8 * nyquist;
  out.stop_edge_hz = nyquist;
  const std::size_t shared = std::min(spectrum.size(), target.size());
  for (std::size_t k = 0; k < shared; ++k) {
    double gain = 1.0 / static_cast<double>(big_n);
    if (out.low_pass) {
      const double f = static_cast<double>(k) / period;
      if (f >= out.stop_edge_hz)
        gain = 0.0;
      else if (f > out.pass_edge_hz)
        gain *= 0.5 * (1.0 + std::cos(common::kPi * (f - out.pass_edge_hz) /
                                      (out.stop_edge_hz - out.pass_edge_hz)));
    } else if (big_n % 2 == 0 && k == big_n / 2 && big_m > big_n) {
      // The old Nyquist term is its own partner; inside the longer series it has one.
      gain *= 0.5;
    }
    target[k] = spectrum[k] * gain;
  }

  std::vector<double> series(big_m);
  const Plan inverse(fftw_plan_dft_c2r_1d(static_cast<int>(big_m),
                                          reinterpret_cast<fftw_complex*>(target.data()),
                                          series.data(), FFTW_ESTIMATE));
  fftw_execute(inverse.get());

  const auto kept =
      static_cast<std::size_t>(std::floor(static_cast<double>(n - 1) * dt / new_dt + 1e-9)) + 1;
  series.resize(std::min(kept, big_m));
  out.values = std::move(series);
  return out;
}

}  // namespace record
