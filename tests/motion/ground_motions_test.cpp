#include "motion/ground_motions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "common/constants.h"
#include "motion/ground_transfer.h"

namespace {

using Complex = std::complex<double>;
using common::kPi;

/// One layer (thickness h, density 1.8, velocity v, damping hh) over a half-space whose
/// impedance rho·Vs is `stiffness` times the layer's.
common::Layer layer(double h, double density, double v, double hh) {
  return {h, density, density * v * v, v, hh};
}

struct OneLayer {
  std::vector<common::Layer> layers;
  OneLayer(double h, double v, double hh, double stiffness, double hh_rock = 0.0) {
    const double rock_velocity = v * std::sqrt(stiffness),
                 rock_density = 1.8 * std::sqrt(stiffness);
    layers = {layer(h, 1.8, v, hh), layer(0.0, rock_density, rock_velocity, hh_rock)};
  }
};

Complex complex_velocity(double v, double hh) { return std::sqrt(Complex(1.0, 2.0 * hh)) * v; }

TEST(GroundTransfer, OneLayerOverStiffRockFollowsTheClosedForm) {
  // Surface over outcrop motion 1/cos(omega·H/vc) and mid-layer strain per unit outcrop
  // displacement −kc·sin(kc·H/2)/cos(kc·H) over rigid rock; a half-space 1e16 times stiffer
  // changes them by about 1e-8 of their size near resonance.
  struct Case {
    double hh, frequency;
  };
  const Case cases[] = {{0.0, 0.5},  {0.0, 2.2},  {0.0, 3.7},  {0.05, 0.5},
                        {0.05, 2.5}, {0.05, 7.5}, {0.2, 12.0}, {0.05, 40.0}};
  for (const Case& c : cases) {
    const OneLayer ground(20.0, 200.0, c.hh, 1e16);
    const motion::GroundTransfer transfer(ground.layers);
    Complex top[2], strain[1];
    const double omega = 2.0 * kPi * c.frequency;
    transfer.at(omega, top, strain);
    const Complex kc = omega / complex_velocity(200.0, c.hh);
    const Complex surface = 1.0 / std::cos(kc * 20.0);
    const Complex mid_strain = -kc * std::sin(kc * 10.0) / std::cos(kc * 20.0);
    EXPECT_NEAR(std::abs(top[0]) / std::abs(surface), 1.0, 1e-6) << c.hh << ' ' << c.frequency;
    EXPECT_NEAR(std::abs(top[0] - surface), 0.0, 1e-6 * std::abs(surface));
    EXPECT_NEAR(std::abs(strain[0] - mid_strain), 0.0, 1e-6 * std::abs(mid_strain));
    EXPECT_NEAR(std::abs(top[1]), 1.0, 1e-6);  // rigid rock moves as its outcrop
  }
}

TEST(GroundTransfer, ElasticHalfSpaceAndDeepDampedGroundStayFinite) {
  // Over an elastic half-space the closed form is 1/(cos kc·H + i·alpha·sin kc·H).
  const OneLayer ground(20.0, 200.0, 0.05, 9.0, 0.01);
  const motion::GroundTransfer transfer(ground.layers);
  Complex top[2], strain[1];
  const double omega = 2.0 * kPi * 3.3;
  transfer.at(omega, top, strain);
  const Complex v1 = complex_velocity(200.0, 0.05), v2 = complex_velocity(600.0, 0.01);
  const Complex alpha = (1.8 * v1) / (5.4 * v2);
  const Complex kc = omega / v1;
  const Complex expected =
      1.0 / (std::cos(kc * 20.0) + Complex(0, 1) * alpha * std::sin(kc * 20.0));
  EXPECT_NEAR(std::abs(top[0] - expected), 0.0, 1e-12 * std::abs(expected));

  // Nineteen damped layers of 200 m at 50 Hz: the products of the layer matrices overflow
  // doubles, the transfer functions underflow to a tiny, finite value.
  std::vector<common::Layer> deep;
  for (int k = 0; k < 20; ++k)
    deep.push_back(layer(200.0, 1.8, k < 19 ? 150.0 : 760.0, k < 19 ? 0.1 : 0.01));
  const motion::GroundTransfer deep_transfer(deep);
  Complex deep_top[20], deep_strain[19];
  deep_transfer.at(2.0 * kPi * 50.0, deep_top, deep_strain);
  for (const Complex& z : deep_top) EXPECT_TRUE(std::isfinite(std::abs(z)));
  EXPECT_LT(std::abs(deep_top[0]), 1e-100);
  EXPECT_NEAR(std::abs(deep_top[19]), 0.5, 0.5);  // of the order of the outcrop's
}

TEST(GroundTransfer, SpectraAcrossManyBinsAgreeWithTheTransferAtEachFrequency) {
  // 300 bins cross four blocks of factors, the last one partial. The deep damped ground is
  // rescaled by powers of two at its higher bins, differently from layer to layer; its phases
  // run to some 400 radians a layer, each rounded to about 1e-16 of itself, so the two ways
  // of reaching the same phase agree there only to about 1e-12.
  std::vector<common::Layer> twenty, deep;
  for (int k = 0; k < 20; ++k) {
    twenty.push_back(
        layer(15.0, k < 19 ? 1.8 : 2.3, k < 19 ? 150.0 + 10.0 * k : 760.0, k < 19 ? 0.05 : 0.01));
    deep.push_back(layer(200.0, 1.8, k < 19 ? 150.0 : 760.0, k < 19 ? 0.1 : 0.01));
  }
  struct Case {
    const char* name;
    std::vector<common::Layer> layers;
    double d_omega, tolerance;
  };
  const Case cases[] = {{"one layer", OneLayer(20.0, 200.0, 0.05, 9.0, 0.01).layers, 0.6, 1e-12},
                        {"twenty layers", twenty, 0.6, 1e-12},
                        {"deep damped", deep, 1.1, 1e-11}};
  const std::size_t bins = 300;
  // A weight of changing size and phase, as an input spectrum would be.
  std::vector<Complex> weight(bins);
  for (std::size_t j = 0; j < bins; ++j)
    weight[j] = std::polar(1.0 + 0.01 * static_cast<double>(j), 0.7 * static_cast<double>(j));
  const Complex modulus(72000.0, 7200.0);
  for (const Case& c : cases) {
    const motion::GroundTransfer transfer(c.layers);
    const motion::TransferSpectra spectra = transfer.spectra(c.d_omega, bins);
    const std::size_t nlay = c.layers.size();
    std::vector<std::vector<Complex>> top(nlay, std::vector<Complex>(bins)),
        strain(nlay - 1, std::vector<Complex>(bins)), stress(nlay - 1, std::vector<Complex>(bins));
    for (std::size_t m = 0; m < nlay; ++m) spectra.top_times(m, weight, top[m]);
    for (std::size_t m = 0; m + 1 < nlay; ++m) {
      spectra.strain_times(m, weight, strain[m]);
      spectra.strain_times(m, weight, stress[m], modulus);
    }
    // The strains alone are those of the whole spectra bit for bit, rescaled bins included.
    const motion::TransferSpectra strains_alone = transfer.strain_spectra(c.d_omega, bins);
    std::vector<Complex> alone(bins);
    for (std::size_t m = 0; m + 1 < nlay; ++m) {
      strains_alone.strain_times(m, weight, alone);
      ASSERT_EQ(alone, strain[m]) << c.name << ", middle of layer " << m + 1;
    }
    EXPECT_THROW(strains_alone.top_times(0, weight, alone), std::logic_error) << c.name;
    // A piece far from zero frequency computed alone (across a block's edge of the factors'
    // table) gives the whole spectrum's bins to rounding.
    for (const std::size_t first : {std::size_t{37}, std::size_t{150}}) {
      const std::size_t count = bins - first;
      const motion::TransferSpectra piece = transfer.spectra(c.d_omega, count, first);
      const std::vector<Complex> ones(count, Complex(1.0, 0.0));
      std::vector<Complex> out(count);
      const std::span<const Complex> piece_weight(weight.data() + first, count);
      for (std::size_t m = 0; m < nlay; ++m) {
        piece.top_times(m, piece_weight, out);
        for (std::size_t i = 0; i < count; ++i)
          ASSERT_NEAR(std::abs(out[i] - top[m][first + i]), 0.0,
                      c.tolerance * std::abs(top[m][first + i]))
              << c.name << ", top of layer " << m + 1 << ", bin " << first + i;
      }
      const motion::TransferSpectra strain_piece = transfer.strain_spectra(c.d_omega, count, first);
      for (std::size_t m = 0; m + 1 < nlay; ++m) {
        strain_piece.strain_times(m, piece_weight, out);
        for (std::size_t i = 0; i < count; ++i)
          ASSERT_NEAR(std::abs(out[i] - strain[m][first + i]), 0.0,
                      c.tolerance * std::abs(strain[m][first + i]))
              << c.name << ", middle of layer " << m + 1 << ", bin " << first + i;
      }
    }
    std::vector<Complex> top_at(nlay), strain_at(nlay - 1);
    for (std::size_t j = 1; j < bins; ++j) {
      const double omega = static_cast<double>(j) * c.d_omega;
      transfer.at(omega, top_at, strain_at);
      if (nlay == 2) {  // over an elastic half-space: 1/(cos kc·H + i·alpha·sin kc·H)
        const Complex v1 = complex_velocity(200.0, 0.05), v2 = complex_velocity(600.0, 0.01);
        const Complex alpha = (1.8 * v1) / (5.4 * v2), kc = omega / v1;
        const Complex surface =
            1.0 / (std::cos(kc * 20.0) + Complex(0, 1) * alpha * std::sin(kc * 20.0));
        EXPECT_NEAR(std::abs(top[0][j] - surface * weight[j]), 0.0,
                    1e-12 * std::abs(surface * weight[j]))
            << "bin " << j;
      }
      for (std::size_t m = 0; m < nlay; ++m) {
        const Complex expected = top_at[m] * weight[j];
        ASSERT_NEAR(std::abs(top[m][j] - expected), 0.0, c.tolerance * std::abs(expected))
            << c.name << ", bin " << j << ", top of layer " << m + 1;
      }
      for (std::size_t m = 0; m + 1 < nlay; ++m) {
        const Complex expected = strain_at[m] * weight[j];
        ASSERT_NEAR(std::abs(strain[m][j] - expected), 0.0, c.tolerance * std::abs(expected))
            << c.name << ", bin " << j << ", middle of layer " << m + 1;
        ASSERT_NEAR(std::abs(stress[m][j] - expected * modulus), 0.0,
                    c.tolerance * std::abs(expected * modulus));
      }
    }
    // At zero frequency the ground moves as a whole with its outcrop and does not strain.
    for (std::size_t m = 0; m < nlay; ++m)
      EXPECT_NEAR(std::abs(top[m][0] - weight[0]), 0.0, 1e-15) << c.name;
    for (std::size_t m = 0; m + 1 < nlay; ++m) EXPECT_EQ(std::abs(strain[m][0]), 0.0) << c.name;
  }
}

TEST(GroundMotions, UndampedLayerAgreesWithTheMethodOfCharacteristics) {
  // Travel time tau = H/v = 4 samples; with the impedance ratio alpha of layer to rock, the
  // waves give S(t) = (2·O(t − tau) − (1 − alpha)·S(t − 2·tau))/(1 + alpha) in the time domain.
  const double tint = 0.01;
  const std::size_t n = 256;
  const int delay = 4;
  const double v = 250.0, h = v * delay * tint;
  const OneLayer ground(h, v, 0.0, 1.0 / 0.3);  // alpha = 0.3
  const double alpha = 0.3;
  std::vector<double> outcrop(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = tint * static_cast<double>(i);
    outcrop[i] = 100.0 * t * std::exp(-3.0 * t) * std::sin(2 * kPi * 2.3 * t) +
                 20.0 * std::exp(-2.0 * t) * std::sin(2 * kPi * 9.1 * t);
  }
  const motion::GroundMotions motions =
      motion::ground_motions(outcrop, tint, ground.layers, std::nullopt);
  std::vector<double> surface(n, 0.0);
  double peak = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double direct = i >= delay ? 2.0 * outcrop[i - delay] : 0.0;
    const double echo = i >= 2 * delay ? (1.0 - alpha) * surface[i - 2 * delay] : 0.0;
    surface[i] = (direct - echo) / (1.0 + alpha);
    peak = std::max(peak, std::abs(surface[i]));
  }
  ASSERT_EQ(motions.surface.size(), n);
  for (std::size_t i = 0; i < n; ++i)
    EXPECT_NEAR(motions.surface[i], surface[i], 1e-9 * peak) << "sample " << i;
  EXPECT_NEAR(motions.peak_acceleration_top[0], peak, 1e-9 * peak);
  EXPECT_TRUE(motions.peak_strain_mid.empty());  // no unit, no strain
}

// The ladder of padded lengths, each computed on its own: 2N, 4N, ... until a length agrees
// with half of it (every surface sample within 1e-6 of the surface's peak, every peak within
// 5e-6 of itself, the relative motions within 5e-6 of their largest over the profile), the
// longer kept; past 64·N the longest, not settled.
motion::GroundMotions ladder(std::span<const double> input, double tint,
                             const std::vector<common::Layer>& layers,
                             std::optional<double> acc_unit) {
  const auto largest = [](const std::vector<double>& v) {
    double peak = 0.0;
    for (const double x : v) peak = std::max(peak, std::abs(x));
    return peak;
  };
  const auto agree = [&](const motion::GroundMotions& a, const motion::GroundMotions& b) {
    bool all = true;
    const double surface = largest(b.surface);
    for (std::size_t t = 0; t < b.surface.size(); ++t)
      all = all && std::abs(a.surface[t] - b.surface[t]) <= 1e-6 * surface;
    const auto own = [&](const std::vector<double>& x, const std::vector<double>& y) {
      for (std::size_t m = 0; m < y.size(); ++m) all = all && std::abs(x[m] - y[m]) <= 5e-6 * y[m];
    };
    const auto profile = [&](const std::vector<double>& x, const std::vector<double>& y) {
      for (std::size_t m = 0; m < y.size(); ++m)
        all = all && std::abs(x[m] - y[m]) <= 5e-6 * largest(y);
    };
    own(a.peak_acceleration_top, b.peak_acceleration_top);
    own(a.peak_strain_mid, b.peak_strain_mid);
    own(a.peak_stress_mid, b.peak_stress_mid);
    profile(a.peak_relative_displacement_top, b.peak_relative_displacement_top);
    profile(a.peak_relative_velocity_top, b.peak_relative_velocity_top);
    return all;
  };
  const std::size_t n = input.size();
  const auto on = [&](std::size_t padded) {
    return motion::ground_motions(input, tint, layers, acc_unit, {}, nullptr, padded);
  };
  motion::GroundMotions shorter = on(2 * n);
  for (std::size_t padded = 4 * n; padded <= 64 * n; padded *= 2) {
    motion::GroundMotions longer = on(padded);
    longer.padding_converged = agree(shorter, longer);
    if (longer.padding_converged) return longer;
    shorter = std::move(longer);
  }
  return shorter;
}

// A damped layer over rigid rock rings at the poles of 1/cos(ω·H/v*): the slowest dies away as
// exp(−σt), σ = Im(ω) = π·Im(v*)/(2·H), v* = Vs·sqrt(G*/G).
TEST(GroundMotions, RingingDecaysAtTheSlowestPoleOfTheGround) {
  const double rigid = 1e16;
  for (const double damping : {0.005, 0.02, 0.1})
    for (const double thickness : {10.0, 50.0}) {
      const std::vector<common::Layer> layers = {layer(thickness, 2.0, 200.0, damping),
                                                 layer(0.0, 2.0, std::sqrt(rigid / 2.0), 0.0)};
      const std::complex<double> velocity =
          200.0 * std::sqrt(motion::modulus_factor(common::ComplexModulus::kSeed, damping));
      const double pole = 0.5 * kPi * velocity.imag() / thickness;
      EXPECT_NEAR(motion::ringing_decay_rate(motion::GroundTransfer(layers), layers, 0.005), pole,
                  0.01 * pole)
          << damping << ' ' << thickness;
    }
  // Undamped over elastic rock, what the rock radiates: each round trip of 2·H/Vs keeps
  // (1 − α)/(1 + α) of the wave, α = ρ·Vs/(ρr·Vr), σ = ln((1 + α)/(1 − α))/(2·H/Vs).
  const std::vector<common::Layer> undamped = {layer(10.0, 2.0, 200.0, 0.0),
                                               layer(0.0, 2.4, 800.0, 0.0)};
  const double alpha = (2.0 * 200.0) / (2.4 * 800.0);
  const double radiated = std::log((1.0 + alpha) / (1.0 - alpha)) / (2.0 * 10.0 / 200.0);
  EXPECT_NEAR(motion::ringing_decay_rate(motion::GroundTransfer(undamped), undamped, 0.005),
              radiated, 0.01 * radiated);
}

TEST(GroundMotions, PaddingIsTheLadderOfLengthsComputedOneByOne) {
  // The motions of the padding chosen (from the transforms of one length, folded onto the
  // shorter ones, the next length guessed from how fast the last ones came together) against
  // the ladder of lengths computed one by one: the same length, the same motions to rounding.
  // The first length is guessed from the ground's ringing. The cases settle at 4·N, at 16·N and
  // at 64·N as guessed, at 8·N after a doubling from a guess of 4·N, at 16·N after one from a
  // guess of 8·N, at 32·N folded from a guess of 64·N, and never (an undamped layer over rigid
  // rock rings for ever: the longest, 64·N, is kept).
  struct Case {
    const char* name;
    std::vector<common::Layer> layers;
    std::vector<double> input;
    std::optional<double> acc_unit;
  };
  const auto motion = [](std::size_t n, double decay) {
    std::vector<double> a(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double t = 0.01 * static_cast<double>(i);
      a[i] = 100.0 * std::sin(2.0 * kPi * 1.7 * t) * std::exp(-decay * t) +
             30.0 * std::sin(2.0 * kPi * 6.1 * t + 0.4) + 2.0;
    }
    return a;
  };
  std::vector<common::Layer> twenty, fine;
  for (int k = 0; k < 19; ++k) twenty.push_back(layer(15.0, 1.8, 150.0 + 10.0 * k, 0.05));
  twenty.push_back(layer(0.0, 2.3, 760.0, 0.01));
  for (int k = 0; k < 60; ++k)
    fine.push_back(layer(0.5 + 0.75 * (k % 3), 1.8, 180.0 + 7.0 * k, 0.02 + 0.001 * (k % 7)));
  fine.push_back(layer(0.0, 2.3, 1000.0, 0.005));
  std::vector<common::Layer> deep, thick;  // deep, soft and lightly damped; strongly damped
  for (int k = 0; k < 10; ++k) deep.push_back(layer(50.0, 1.7, 100.0 + 15.0 * k, 0.01));
  deep.push_back(layer(0.0, 2.4, 800.0, 0.005));
  for (int k = 0; k < 8; ++k) thick.push_back(layer(30.0, 1.8, 120.0 + 20.0 * k, 0.1));
  thick.push_back(layer(0.0, 2.3, 600.0, 0.01));
  const Case cases[] = {
      {"20 layers, 8192 values", twenty, motion(8192, 0.05), 0.01},
      {"20 layers, 1024 values", twenty, motion(1024, 0.05), 0.01},
      {"20 layers, 2048 values", twenty, motion(2048, 0.5), 0.01},
      {"61 thin layers", fine, motion(1024, 0.2), std::nullopt},
      {"deep soft ground", deep, motion(1024, 0.05), 0.01},
      {"deep soft ground, no unit", deep, motion(1000, 0.05), std::nullopt},
      {"thick damped layers", thick, motion(1000, 0.05), 0.01},
      {"undamped over rigid rock", OneLayer(10.0, 200.0, 0.0, 1e16).layers, motion(64, 1.0), 0.01},
  };
  for (const Case& c : cases) {
    const motion::GroundMotions chosen =
        motion::ground_motions(c.input, 0.01, c.layers, c.acc_unit);
    const motion::GroundMotions expected = ladder(c.input, 0.01, c.layers, c.acc_unit);
    EXPECT_EQ(chosen.n_padded, expected.n_padded) << c.name;
    EXPECT_EQ(chosen.padding_converged, expected.padding_converged) << c.name;
    double surface = 0.0, worst = 0.0;
    for (std::size_t t = 0; t < expected.surface.size(); ++t) {
      surface = std::max(surface, std::abs(expected.surface[t]));
      worst = std::max(worst, std::abs(chosen.surface[t] - expected.surface[t]));
    }
    EXPECT_LE(worst, 1e-13 * surface) << c.name;
    const auto near = [&](const std::vector<double>& a, const std::vector<double>& b) {
      ASSERT_EQ(a.size(), b.size()) << c.name;
      for (std::size_t m = 0; m < b.size(); ++m) EXPECT_NEAR(a[m], b[m], 1e-13 * b[m]) << c.name;
    };
    near(chosen.peak_acceleration_top, expected.peak_acceleration_top);
    near(chosen.peak_strain_mid, expected.peak_strain_mid);
    near(chosen.peak_stress_mid, expected.peak_stress_mid);
    near(chosen.peak_relative_velocity_top, expected.peak_relative_velocity_top);
  }
}

}  // namespace
