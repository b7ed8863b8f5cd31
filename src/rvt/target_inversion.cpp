#include "rvt/target_inversion.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/constants.h"

namespace rvt {

namespace {

constexpr int kMostCorrections = 60;
// The corrections aim well inside the tolerance, so that the spectrum recomputed on another
// grid still matches.
constexpr double kAim = 0.001;

double grid_step(double damping) { return std::min(0.005, damping / 8.0); }

}  // namespace

std::vector<double> rvt_psa(const FasTable& fas, const std::vector<double>& periods, double damping,
                            const PeakModel& model, double d_ln) {
  const FrequencyGrid grid = log_grid(fas.frequency.front(), fas.frequency.back(), d_ln);
  std::vector<double> power(grid.size());
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const double a = fas.at(grid.frequency[i]);
    power[i] = a * a;
  }
  std::vector<double> psa;
  for (const double period : periods)
    psa.push_back(oscillator_peak(oscillator_moments(grid, power, 1.0 / period, damping), model,
                                  period, damping));
  return psa;
}

Inversion invert_target(const std::vector<double>& periods, const std::vector<double>& psa,
                        double damping, const PeakModel& model) {
  // Increasing frequency.
  std::vector<std::size_t> order(periods.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](auto a, auto b) { return periods[a] > periods[b]; });
  std::vector<double> f, target, sorted_periods;
  for (const std::size_t i : order) {
    f.push_back(1.0 / periods[i]);
    target.push_back(psa[i]);
    sorted_periods.push_back(periods[i]);
  }
  Inversion result;
  result.fas.frequency = f;
  result.fas.amplitude.assign(f.size(), 0.0);
  // Gasparini & Vanmarcke: m0 ≈ 2·(∫₀^fn |A|² df + |A(fn)|²·fn·(π/(4ζ) − 1)), PSA = p·√(m0/D),
  // with a peak factor of 2.5 for the estimate.
  const double peak_factor = 2.5, sdof = common::kPi / (4.0 * damping) - 1.0;
  double below = 0.0, previous = 0.0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    double power =
        (model.duration * target[i] * target[i] / (2.0 * peak_factor * peak_factor) - below) /
        (f[i] * sdof);
    if (!(power > 0)) power = i > 0 ? previous : 0.0;
    result.fas.amplitude[i] = std::sqrt(power);
    below += i == 0 ? power * f[i] / 2.0 : (power + previous) / 2.0 * (f[i] - f[i - 1]);
    previous = power;
  }
  const double d_ln = grid_step(damping);
  const FrequencyGrid grid = log_grid(f.front(), f.back(), d_ln);
  // Each grid point's knot interval and its place in it (ln f), for the knots' shares.
  std::vector<std::size_t> knot(grid.size());
  std::vector<double> place(grid.size());
  for (std::size_t g = 0, j = 0; g < grid.size(); ++g) {
    while (j + 2 < f.size() && grid.frequency[g] >= f[j + 1]) ++j;
    knot[g] = j;
    place[g] = std::clamp(std::log(grid.frequency[g] / f[j]) / std::log(f[j + 1] / f[j]), 0.0, 1.0);
  }
  std::vector<double> power(grid.size());
  for (int iteration = 0;; ++iteration) {
    for (std::size_t g = 0; g < grid.size(); ++g) {
      const double a = result.fas.at(grid.frequency[g]);
      power[g] = a * a;
    }
    std::vector<double> computed(f.size()), share(f.size());
    for (std::size_t i = 0; i < f.size(); ++i) {
      const Moments m = oscillator_moments(grid, power, f[i], damping);
      computed[i] = oscillator_peak(m, model, sorted_periods[i], damping);
      // d ln PSA / d ln A_i ≈ the share of m0 that the knot's interpolation carries.
      double own = 0.0;
      for (std::size_t g = 0; g < grid.size(); ++g) {
        const double hat = knot[g] == i ? 1.0 - place[g] : knot[g] + 1 == i ? place[g] : 0.0;
        if (hat > 0)
          own +=
              hat * power[g] * oscillator_power(grid.frequency[g], f[i], damping) * grid.weight[g];
      }
      share[i] = m.m0 > 0 ? 2.0 * own / m.m0 : 1.0;
    }
    result.worst = 0.0;
    for (std::size_t i = 0; i < f.size(); ++i) {
      const double error = std::abs(computed[i] / target[i] - 1.0);
      if (!(error <= result.worst)) {
        result.worst = std::isfinite(error) ? error : HUGE_VAL;
        result.worst_period = sorted_periods[i];
      }
    }
    result.iterations = iteration;
    if (result.worst <= kAim || iteration == kMostCorrections) break;
    // The ratio of target to computed corrects each amplitude, divided by how strongly the
    // spectrum at its period follows it: at short periods the response is mostly that of
    // lower frequencies, and a plain ratio would creep there.
    for (std::size_t i = 0; i < f.size(); ++i) {
      if (!(computed[i] > 0) || !(result.fas.amplitude[i] > 0)) continue;
      const double step =
          std::clamp(std::log(target[i] / computed[i]) / std::clamp(share[i], 0.1, 1.0), -2.0, 2.0);
      result.fas.amplitude[i] *= std::exp(step);
    }
  }
  result.matched = result.worst <= kTargetTolerance;
  return result;
}

}  // namespace rvt
