#include "eql/equivalent_linear.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "common/companion_files.h"
#include "common/exit_status.h"
#include "eql/strain_analysis.h"
#include "motion/ground_motions.h"

namespace eql {

std::vector<common::Layer> with_properties(std::span<const common::Layer> layers,
                                           std::span<const LayerProperties> properties) {
  std::vector<common::Layer> model(layers.begin(), layers.end());
  for (std::size_t j = 0; j < properties.size() && j + 1 < layers.size(); ++j) {
    // As the run's reader derives it, so that the ground analysed here is the ground the
    // copied input describes.
    model[j].modulus = properties[j].gmod;
    model[j].velocity = std::sqrt(properties[j].gmod / layers[j].density);
    model[j].damping_ratio = properties[j].damping_ratio;
  }
  return model;
}

/// A strain that is not finite would turn into G/Gmax and damping of the curve's first point and
/// look converged: the iteration stops there, the ground blamed (2) when a layer lies beyond the
/// computation's range, the program (1) otherwise.
void require_finite(std::span<const double> peaks, std::span<const common::Layer> model,
                    double time_step, int iteration, std::span<const std::string> names) {
  for (std::size_t j = 0; j < peaks.size(); ++j) {
    if (std::isfinite(peaks[j])) continue;
    const std::string name = j < names.size() ? names[j] : "layer " + std::to_string(j + 1);
    const std::string what = "the peak strain at the middle of " + name + " in iteration " +
                             std::to_string(iteration) + " is not finite";
    // From the second iteration on, gmod and hh are the curves' values, not the input's.
    const std::string cause = motion::ground_beyond_range(model, time_step, iteration == 1);
    if (cause.empty())
      common::refuse(common::kExitInternal,
                     what + ", although the input looks usable: an internal error");
    common::refuse(common::kExitBadInput,
                   what + ": " + cause +
                       (iteration == 1 ? ""
                                       : " (its gmod is Gmax times the G/Gmax of its curve at "
                                         "the strain of the iteration before: check the "
                                         "curve's values)"));
  }
}

/// Dormieux's form G(√(1 − 4h²) + 2ih) has no real part above h = 0.5, which the curves' damping
/// (Masing's up to 2/π) can reach: refused with the layer and the iteration, never a strain
/// that is not finite.
void require_usable_damping(std::span<const common::Layer> ground, const motion::GroundModel& model,
                            int iteration, std::span<const std::string> names) {
  if (model.modulus != common::ComplexModulus::kDormieux) return;
  for (std::size_t j = 0; j < ground.size(); ++j) {
    if (ground[j].damping_ratio <= 0.5) continue;
    const std::string name = j < names.size()         ? names[j]
                             : j + 1 == ground.size() ? "the half-space"
                                                      : "layer " + std::to_string(j + 1);
    common::refuse(common::kExitBadInput,
                   "the damping of " + name + " in iteration " + std::to_string(iteration) + ", " +
                       common::csv_number(100.0 * ground[j].damping_ratio) +
                       " %, is above 50 %, which the dormieux complex modulus, G(sqrt(1 - 4h^2) "
                       "+ 2ih), cannot take");
  }
}

namespace {

/// Anderson mixing of type II with unit mixing (Walker and Ni 2011, SIAM J. Numer. Anal.
/// 49(4), 1715–1735): given the points x_k and their residuals g_k = G(x_k) − x_k, the next
/// point is x_k + g_k − (ΔX + ΔG)·θ, θ the least-squares solution of ΔG·θ ≈ g_k over the
/// differences of the last few points.
class AndersonMixing {
 public:
  /// Forgets every point.
  void restart() {
    dx_.clear();
    dg_.clear();
    x_.clear();
    g_.clear();
  }

  /// Whether the next point will be extrapolated (a trial), not a plain substitution step.
  bool extrapolates() const { return !x_.empty(); }

  /// The residual the secant model predicts at the last point next() gave over that of the
  /// point it came from, |g − ΔG·θ|/|g|: 1 where it sees nothing to gain.
  double predicted_ratio() const { return predicted_ratio_; }

  /// Adds the point `x` with its residual `g`; returns the next point.
  std::vector<double> next(const std::vector<double>& x, const std::vector<double>& g) {
    if (!x_.empty()) {
      dx_.push_back(difference(x, x_));
      dg_.push_back(difference(g, g_));
      if (dx_.size() > kDepth) {
        dx_.erase(dx_.begin());
        dg_.erase(dg_.begin());
      }
    }
    x_ = x;
    g_ = g;
    std::vector<double> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = x[i] + g[i];
    const std::vector<double> theta = least_squares(g);
    std::vector<double> predicted = g;
    for (std::size_t c = 0; c < theta.size(); ++c)
      for (std::size_t i = 0; i < g.size(); ++i) predicted[i] -= theta[c] * dg_[c][i];
    const double size = norm(g);
    predicted_ratio_ = size > 0.0 ? norm(predicted) / size : 1.0;
    for (std::size_t c = 0; c < theta.size(); ++c)
      for (std::size_t i = 0; i < x.size(); ++i) out[i] -= theta[c] * (dx_[c][i] + dg_[c][i]);
    return out;
  }

 private:
  // Walker and Ni find a few differences enough; more lets the least squares fit rounding.
  static constexpr std::size_t kDepth = 4;

  static std::vector<double> difference(const std::vector<double>& a,
                                        const std::vector<double>& b) {
    std::vector<double> d(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) d[i] = a[i] - b[i];
    return d;
  }

  /// θ minimising |g − ΔG·θ|, by modified Gram–Schmidt; the oldest differences are dropped
  /// while the columns are nearly dependent.
  std::vector<double> least_squares(const std::vector<double>& g) {
    while (!dg_.empty()) {
      const std::size_t m = dg_.size();
      std::vector<std::vector<double>> q = dg_;
      std::vector<double> r(m * m, 0.0);
      bool dependent = false;
      for (std::size_t c = 0; c < m && !dependent; ++c) {
        const double size = norm(dg_[c]);
        for (std::size_t p = 0; p < c; ++p) {
          const double dot = inner(q[p], q[c]);
          r[p * m + c] = dot;
          for (std::size_t i = 0; i < g.size(); ++i) q[c][i] -= dot * q[p][i];
        }
        const double length = norm(q[c]);
        dependent = !(length > 1e-8 * size);
        if (dependent) break;
        r[c * m + c] = length;
        for (double& v : q[c]) v /= length;
      }
      if (dependent) {
        dx_.erase(dx_.begin());
        dg_.erase(dg_.begin());
        continue;
      }
      std::vector<double> theta(m);
      for (std::size_t c = 0; c < m; ++c) theta[c] = inner(q[c], g);
      for (std::size_t c = m; c-- > 0;) {
        for (std::size_t p = c + 1; p < m; ++p) theta[c] -= r[c * m + p] * theta[p];
        theta[c] /= r[c * m + c];
      }
      return theta;
    }
    return {};
  }

  static double inner(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
  }
  static double norm(const std::vector<double>& a) { return std::sqrt(inner(a, a)); }

  std::vector<std::vector<double>> dx_, dg_;
  std::vector<double> x_, g_;
  double predicted_ratio_ = 1.0;
};

// The safeguard. A trial is rejected when its largest residual exceeds kMargin times the
// smallest of the accepted analyses: the residual of a soft, strongly strained layer hardly
// falls while its strain moves towards the fixed point, so a strict decrease would reject the
// very steps that make progress there; measured against the last accepted analysis instead, a
// run of accepted trials could let the residual climb by that margin at every step. After
// kRejections rejected trials the iteration is plain substitution to its end, so that a ground
// the mixing cannot help costs only those analyses.
constexpr double kMargin = 1.5;
constexpr int kRejections = 4;
// A trial is made only where the secant model predicts a residual below kWorthwhile times that
// of the point it extrapolates from; else the next analysis is the plain step. Where the model
// sees little to gain, the residual has hardly changed with the strains it has seen: its
// extrapolation is then least reliable, and a rejected trial costs an analysis that
// substitution does not spend.
constexpr double kWorthwhile = 0.8;
// How far a trial may move the log strains: a factor 2 at first, halved at every rejection,
// doubled at every accepted trial, within factors 1.05 and 4.
const double kFirstRadius = std::log(2.0);
const double kSmallestRadius = std::log(1.05);
const double kLargestRadius = std::log(4.0);

/// The log effective strains of the layers that follow a curve; none when one is not positive
/// (no log to mix).
std::optional<std::vector<double>> log_strains(const IterationStep& step,
                                               std::span<const LayerCurve> curves) {
  std::vector<double> x;
  for (std::size_t j = 0; j < curves.size(); ++j) {
    if (curves[j].model == CurveModel::kLinear) continue;
    const double strain = step.layers[j].strain_eff_pct;
    if (!(strain > 0.0) || !std::isfinite(strain)) return std::nullopt;
    x.push_back(std::log(strain));
  }
  return x;
}

}  // namespace

IterationResult iterate(std::span<const double> input, const IterationSettings& settings,
                        std::span<const common::Layer> layers, std::span<const LayerCurve> curves,
                        const motion::GroundModel& model, std::span<const std::string> names) {
  IterationResult result;
  std::vector<double> gmax;
  std::vector<double> hh;
  for (std::size_t j = 0; j < curves.size(); ++j) {
    gmax.push_back(layers[j].modulus);
    hh.push_back(layers[j].damping_ratio);
  }
  std::vector<LayerProperties> used;
  for (std::size_t j = 0; j < curves.size(); ++j)
    used.push_back(small_strain_properties(curves[j], gmax[j], hh[j]));
  const bool anderson = settings.method == IterationMethod::kAnderson;
  AndersonMixing mixing;
  // The log strains the properties in use were taken at (none: not taken from a strain), and
  // whether they were extrapolated: a trial, which may be rejected.
  std::optional<std::vector<double>> used_at;
  bool trial = false;
  std::size_t accepted = 0;                               // the last accepted analysis
  double best = std::numeric_limits<double>::infinity();  // the smallest accepted residual
  std::optional<std::vector<double>> accepted_at;         // and its used_at
  int rejections = 0;
  double radius = kFirstRadius;  // of a trial's step in log strain
  StrainAnalysis analysis(input, settings.time_step, settings.acc_unit, model);
  for (int iteration = 1; iteration <= settings.maxit; ++iteration) {
    const std::vector<common::Layer> ground = with_properties(layers, used);
    require_usable_damping(ground, model, iteration, names);
    std::vector<double> peak_pct = analysis.peak_strains(ground);
    require_finite(peak_pct, ground, settings.time_step, iteration, names);
    for (double& peak : peak_pct) peak *= 100.0;
    IterationStep step = iteration_step(curves, gmax, hh, used, peak_pct, settings.ratio);
    // A trial within tol is never rejected: going back to an analysis whose residual is
    // larger can only postpone the convergence. (It is not taken as converged on its residual
    // alone: where the mixing predicts the fixed point further than tol from the properties
    // it used, one more analysis at that prediction comes closer to the fixed point than
    // substitution's own stop, which is what the mixing is for.)
    const bool within_tol = 100.0 * step.residual <= settings.tol;
    step.rejected = trial && !within_tol && !(step.residual <= kMargin * best);
    result.steps.push_back(std::move(step));
    IterationStep& last = result.steps.back();
    for (std::size_t j = 0; j < last.layers.size() && result.strain_limit_layer == 0; ++j)
      if (last.layers[j].strain_eff_pct > settings.strain_limit_pct)
        result.strain_limit_layer = static_cast<int>(j) + 1;
    if (result.strain_limit_layer != 0) break;

    if (!last.rejected) {
      accepted = result.steps.size() - 1;
      accepted_at = used_at;
      best = std::min(best, last.residual);
      if (trial) radius = std::min(2.0 * radius, kLargestRadius);
    } else {
      radius = std::max(0.5 * radius, kSmallestRadius);
    }
    const IterationStep& base = result.steps[accepted];
    used = base.properties();
    used_at = std::nullopt;
    trial = false;
    if (anderson) {
      // The accepted analysis's strains against those its properties were taken at: the
      // residual of the map in log strain. Without both, a plain substitution step, mixing
      // anew.
      std::optional<std::vector<double>> strains = log_strains(base, curves);
      if (last.rejected) ++rejections;
      if (!strains || !accepted_at || rejections >= kRejections) {
        mixing.restart();
        used_at = std::move(strains);
      } else {
        std::vector<double> residual(strains->size());
        for (std::size_t i = 0; i < residual.size(); ++i)
          residual[i] = (*strains)[i] - (*accepted_at)[i];
        // After a rejected trial the mixing starts again from the accepted analysis, whose
        // substitution step comes next.
        if (last.rejected) mixing.restart();
        const bool extrapolate = mixing.extrapolates();
        std::vector<double> next = mixing.next(*accepted_at, residual);
        bool finite = true;
        for (const double x : next) finite = finite && std::isfinite(x);
        if (!finite) mixing.restart();
        // Where every layer's strain lies beyond its curve's end, the substitution step has the
        // properties of the fixed point already: the curves hold their end values whatever the
        // strains, which a trial could only move back onto the curves.
        bool all_held = true;
        for (std::size_t j = 0; j < curves.size(); ++j)
          if (curves[j].model != CurveModel::kLinear && !base.layers[j].limited) all_held = false;
        if (!extrapolate || !finite || !(mixing.predicted_ratio() <= kWorthwhile) || all_held) {
          used_at = std::move(strains);
        } else {
          // The extrapolation is a secant model of the map; where that is nearly singular it
          // reaches far beyond the fixed point. No layer's strain moves more than a factor
          // exp(radius) in one trial.
          double reach = 0.0;
          for (std::size_t i = 0; i < next.size(); ++i)
            reach = std::max(reach, std::abs(next[i] - (*accepted_at)[i]));
          if (reach > radius)
            for (std::size_t i = 0; i < next.size(); ++i)
              next[i] = (*accepted_at)[i] + (next[i] - (*accepted_at)[i]) * (radius / reach);
          std::size_t i = 0;
          for (std::size_t j = 0; j < curves.size(); ++j)
            if (curves[j].model != CurveModel::kLinear)
              used[j] = properties_at(curves[j], gmax[j], hh[j], std::exp(next[i++]));
          used_at = std::move(next);
          trial = true;
        }
      }
    }
    set_change(last, used);
    if (100.0 * last.change <= settings.tol && 100.0 * last.residual <= settings.tol) {
      result.converged = true;
      break;
    }
  }
  result.properties = result.steps.back().properties();
  return result;
}

}  // namespace eql
