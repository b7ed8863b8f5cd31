#include "rvt/point_source.h"

#include <algorithm>
#include <cmath>

#include "common/constants.h"

namespace rvt {

std::string_view region_name(Region region) { return region == Region::kWna ? "wna" : "cena"; }

std::optional<Region> region_named(std::string_view name) {
  if (name == "wna") return Region::kWna;
  if (name == "cena") return Region::kCena;
  return std::nullopt;
}

double PointSourceModel::seismic_moment() const { return std::pow(10.0, 1.5 * magnitude + 16.05); }

double PointSourceModel::corner_frequency() const {
  return 4.906e6 * velocity * std::cbrt(stress_drop / seismic_moment());
}

double PointSourceModel::duration() const {
  double path = 0.0;
  const std::size_t n = path_knot_km.size();
  if (n > 0) {
    if (distance >= path_knot_km.back()) {
      path = path_knot_s.back() + path_slope_beyond * (distance - path_knot_km.back());
    } else {
      for (std::size_t i = 0; i + 1 < n; ++i)
        if (distance < path_knot_km[i + 1]) {
          const double t = (distance - path_knot_km[i]) / (path_knot_km[i + 1] - path_knot_km[i]);
          path = path_knot_s[i] + t * (path_knot_s[i + 1] - path_knot_s[i]);
          break;
        }
    }
  }
  return 1.0 / corner_frequency() + path;
}

double PointSourceModel::fas(double f) const {
  if (!(f > 0)) return 0.0;
  const double c = 0.55 * 2.0 * (1.0 / std::sqrt(2.0)) /
                   (4.0 * common::kPi * density * velocity * velocity * velocity) * 1e-20;
  const double w = common::kTwoPi * f;
  const double fc = corner_frequency();
  const double source = c * seismic_moment() * w * w / (1.0 + (f / fc) * (f / fc));
  // Geometric spreading: continuous segments from 1 km.
  double spreading_factor = 1.0, from = 1.0,
         exponent = spreading.empty() ? 1.0 : spreading[0].exponent;
  for (std::size_t i = 1; i < spreading.size() && distance > spreading[i].from_km; ++i) {
    spreading_factor *= std::pow(spreading[i].from_km / from, -exponent);
    from = spreading[i].from_km;
    exponent = spreading[i].exponent;
  }
  spreading_factor *= std::pow(distance / from, -exponent);
  const double q = q0 * std::pow(f, q_power);
  const double path = spreading_factor * std::exp(-common::kPi * f * distance / (q * velocity));
  double amp = 1.0;
  if (!amp_frequency.empty()) {
    if (f <= amp_frequency.front()) {
      amp = amplification.front();
    } else if (f >= amp_frequency.back()) {
      amp = amplification.back();
    } else {
      const std::size_t i = static_cast<std::size_t>(
          std::upper_bound(amp_frequency.begin(), amp_frequency.end(), f) - amp_frequency.begin());
      const double t = (f - amp_frequency[i - 1]) / (amp_frequency[i] - amp_frequency[i - 1]);
      amp = std::exp((1 - t) * std::log(amplification[i - 1]) + t * std::log(amplification[i]));
    }
  }
  return source * path * amp * std::exp(-common::kPi * kappa * f);
}

PointSourceModel campbell_2003(Region region, double magnitude, double distance, double stress_drop,
                               double kappa) {
  PointSourceModel model;
  model.magnitude = magnitude;
  model.distance = distance;
  model.stress_drop = stress_drop;
  model.kappa = kappa;
  model.density = 2.8;
  if (region == Region::kWna) {
    model.velocity = 3.5;
    model.q0 = 180.0;
    model.q_power = 0.45;
    model.spreading = {{1.0, 1.0}, {40.0, 0.5}};
    // Boore & Joyner (1997) generic rock, as Campbell (2003) takes it.
    model.amp_frequency = {0.01, 0.09, 0.16, 0.51, 0.84, 1.25, 2.26, 3.17, 6.05, 16.6, 61.2, 100.0};
    model.amplification = {1.00, 1.10, 1.18, 1.42, 1.58, 1.74, 2.06, 2.25, 2.58, 3.13, 4.00, 4.40};
    model.path_knot_km = {0.0};
    model.path_knot_s = {0.0};
    model.path_slope_beyond = 0.05;
  } else {
    model.velocity = 3.6;
    model.q0 = 680.0;
    model.q_power = 0.36;
    model.spreading = {{1.0, 1.0}, {70.0, 0.0}, {130.0, 0.5}};
    // Boore & Joyner (1997) generic very hard rock, as Campbell (2003) takes it.
    model.amp_frequency = {0.01, 0.10, 0.20, 0.30, 0.50, 0.90, 1.25, 1.80,
                           3.00, 5.30, 8.00, 14.0, 30.0, 60.0, 100.0};
    model.amplification = {1.00, 1.02, 1.03, 1.05, 1.07, 1.09, 1.11, 1.12,
                           1.13, 1.14, 1.15, 1.15, 1.15, 1.15, 1.15};
    model.path_knot_km = {0.0, 10.0, 70.0, 130.0};
    model.path_knot_s = {0.0, 0.0, 9.6, 7.8};
    model.path_slope_beyond = 0.04;
  }
  return model;
}

double default_stress_drop(Region region) { return region == Region::kWna ? 100.0 : 150.0; }
double default_kappa(Region region) { return region == Region::kWna ? 0.04 : 0.006; }

}  // namespace rvt
