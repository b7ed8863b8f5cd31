// Motions within the layered ground for an input given at the top of any of its layers.
#pragma once

#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/settings.h"
#include "motion/ground_transfer.h"
#include "motion/real_transform.h"

namespace motion {

/// The shortest transforms of the motions run on this many times the record's length; the
/// response spectra's always do. With damping that does not depend on frequency the response
/// has a precursor that never dies out entirely, and a lightly damped ground rings on after the
/// record's end: both wrap around from the end of the padding onto the motion. The motions'
/// length is therefore doubled from there until two lengths agree (see ground_motions).
inline constexpr std::size_t kPaddingFactor = 2;

/// Two padded lengths agree when every peak differs by at most kPaddingAgreement of itself, and
/// every sample of the surface motion by kSurfaceAgreement of its peak; the longer one is kept,
/// whose error is then a few times smaller still (with the zero frequency's step and kink taken
/// out, what is left decays at least as 1/N'²). Half of the 1e-5 promised for the peaks, and a
/// tenth for the surface motion, whose response spectra are written too.
inline constexpr double kPaddingAgreement = 5e-6;
inline constexpr double kSurfaceAgreement = 1e-6;

/// The longest padding the motions try: the longer of kPaddingFactor·N and this, but never more
/// than kLongestPaddingFactor·N. Past it a ground is told as not converged (an undamped ground
/// over a rigid base rings for ever).
inline constexpr std::size_t kLongestPadding = std::size_t{1} << 23;
inline constexpr std::size_t kLongestPaddingFactor = 64;

struct GroundMotions {
  std::vector<double> surface;  ///< the free-surface acceleration, N values
  /// Peak |acceleration| within the profile at the top of every layer (nlay values; the first
  /// is the surface's), in the record's units.
  std::vector<double> peak_acceleration_top;
  /// Peak |shear strain| (a fraction) and |shear stress| (units of `gmod`) at the middle of every
  /// soil layer (nlay − 1 values); empty without the acceleration unit.
  std::vector<double> peak_strain_mid;
  std::vector<double> peak_stress_mid;
  /// Peak |displacement| and |velocity| at the top of every layer relative to the motion within
  /// the ground where the input is given (nlay values), in length units of `thickl` and per s;
  /// empty without the acceleration unit.
  std::vector<double> peak_relative_displacement_top;
  std::vector<double> peak_relative_velocity_top;
  std::size_t n_padded = 0;        ///< the length of the transforms kept
  bool padding_converged = false;  ///< whether the last two lengths agreed (kPaddingAgreement)
};

/// The ground's motions for the input acceleration `input` (N values at `time_step`), given as
/// `model` says (by default the outcrop motion of the half-space); every peak is taken over the
/// first N samples. `layers`: layer 1 first, the half-space last (≥ 2). `acc_unit` (accunit) is
/// the acceleration one record unit stands for, in length units of `thickl` per s², needed for
/// strain and stress. The motions of kPaddingFactor·N points, then twice as many, and so on are
/// compared until two lengths agree within kPaddingAgreement (up to kLongestPadding); the longer
/// is kept. They come from the transforms of as few lengths as may be, each folded onto the
/// shorter ones, the first guessed from the ground's ringing (ringing_decay_rate). `padded`, when
/// given, is the one length used instead. `transforms`, when given, are shared with the run's other
/// computations.
GroundMotions ground_motions(std::span<const double> input, double time_step,  // tint
                             std::span<const common::Layer> layers,
                             std::optional<double> acc_unit,  // accunit
                             const GroundModel& model = {}, TransformCache* transforms = nullptr,
                             std::optional<std::size_t> padded = std::nullopt);

/// The slowest decay rate [1/s] of the ground's ringing: half the half-power width (rad/s) of
/// the sharpest resonance of the surface's transfer function among its lowest; 0 where a
/// resonance has no finite peak, infinite where none is found.
double ringing_decay_rate(const GroundTransfer& ground, std::span<const common::Layer> layers,
                          double time_step);

/// Whether the motions of two padded lengths agree: every sample of the surface motion within
/// kSurfaceAgreement of its peak, every peak within kPaddingAgreement of itself (the relative
/// motions of the profile's largest); a value that is not finite never agrees.
bool padded_motions_agree(const GroundMotions& shorter, const GroundMotions& longer);

/// The strain at the middle of soil layer `m` per unit acceleration of the input as the
/// frequency goes to zero (from above), in the length unit of thickl: the layers above carried
/// along quasi-statically, γ = (mass above the middle)/G*. Times accunit and the record's mean,
/// the strain the mean acceleration holds.
Complex quasi_static_strain(const GroundTransfer& ground, std::span<const common::Layer> layers,
                            std::size_t m);

/// The displacement at the top of layer `m` relative to the top of layer `input` per unit
/// acceleration of the input as the frequency goes to zero (from above), in the length unit of
/// thickl: minus the quasi-static strain integrated from there to the input's layer.
Complex quasi_static_relative_displacement(const GroundTransfer& ground,
                                           std::span<const common::Layer> layers, std::size_t m,
                                           std::size_t input);

/// How a transfer function H (per unit input acceleration) leaves zero frequency: for θ = ω·tint
/// → 0 from above H = h0 + h1·θ + …, and from below the conjugate. Of these `jump` = Im h0 makes
/// a step i·jump·sign(θ), whose response decays as 1/t, and `slope` = Re h1 a kink slope·|θ|,
/// whose response decays as 1/t²: both wrap around from the end of any padding. They are taken
/// out of the padded transforms' work and added back exactly (PaddingRemainder).
struct Kink {
  double jump = 0.0;
  double slope = 0.0;
};

/// The kinks of a ground's transfer functions: top (nlay), and when `acc_unit` is given strain
/// and stress (nlay − 1 each), the strain's per unit acceleration times accunit. Found from the
/// transfer functions at two frequencies far below the ground's own.
struct GroundKinks {
  std::vector<Kink> top, strain, stress, relative_displacement, relative_velocity;
};
GroundKinks ground_kinks(const GroundTransfer& ground, std::span<const common::Layer> layers,
                         double time_step, std::optional<double> acc_unit, std::size_t input_layer);

/// What one padded length misses of the kinks' responses, for one input: the step's and the
/// kink's responses convolved with the input exactly (they are known in closed form, and on
/// N' ≥ 2N points a transform of their lags below N convolves without any wrap), less what the
/// padded transform gives of them.
class PaddingRemainder {
 public:
  /// `input_spectrum`: the input acceleration's spectrum on `padded` points, N = `n` samples.
  PaddingRemainder(std::span<const Complex> input_spectrum, std::size_t n, std::size_t padded,
                   TransformCache& transforms);

  /// max |signal + remainder| over the first N samples of `signal`, the unscaled inverse
  /// transform (N' times the motion); NaN when a value is not finite.
  double peak(std::span<const double> signal, const Kink& kink) const;
  /// out[t] = (signal[t] + remainder[t])·scale for the first N samples.
  void add(std::span<const double> signal, const Kink& kink, double scale,
           std::span<double> out) const;

 private:
  std::size_t n_;
  std::vector<double> step_, slope_;  // N' times the missing parts per unit jump and slope
};

/// The input's displacement spectrum in length units of thickl: acceleration over −ω², times
/// `acc_unit`, bin by bin (bin 0 left zero: it has none).
std::vector<Complex> displacement_spectrum(std::span<const Complex> input_spectrum, double d_omega,
                                           double acc_unit);

/// The strain spectrum of a soil layer from its transfer row `strain` (per unit input
/// displacement; GroundTransfer) and the input's `displacement` spectrum, `factor` times (G*
/// gives the stress). The zero bin takes the mean of the limits from both sides,
/// Re(`at_zero`)·acc_unit·`input_mean` (the input acceleration's bin 0), `at_zero` being
/// quasi_static_strain()·factor.
void strain_spectrum(std::span<const Complex> strain, std::span<const Complex> displacement,
                     Complex input_mean, double acc_unit, Complex at_zero, Complex factor,
                     std::span<Complex> spectrum);

/// Why a ground's motions may come out not finite: the first soil layer across which a wave at
/// the highest frequency of `time_step` (tint) grows by more than the transfer can carry
/// (about e^500), told as "layer K (...) ...", with the likely unit mistake when its velocity is
/// far below any soil's (`gmod_as_given`: the layers' gmod is the input's, so a unit may be
/// wrong). Empty when every layer is within range: then a motion that is not finite is an
/// internal fault, not the input's.
std::string ground_beyond_range(std::span<const common::Layer> layers, double time_step,
                                bool gmod_as_given = true);

}  // namespace motion
