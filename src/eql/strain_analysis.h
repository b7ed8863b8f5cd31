// Peak shear strains at mid-layer: the one result each analysis of the iteration needs.
#pragma once

#include <complex>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "common/settings.h"
#include "motion/ground_motions.h"
#include "motion/ground_transfer.h"
#include "motion/real_transform.h"
#include "motion/varying_ground.h"

namespace eql {

/// The peak strains at the middle of every soil layer for one input acceleration, through any
/// ground. The transfer functions, the zero bin and the padding's remainder are the motion
/// companion's own (motion::ground_motions), so both give the same strains on the same length.
/// The padded length is chosen on the first ground asked for, as the motions choose theirs, and
/// kept for the rest: the iteration's later grounds are the same layers more damped.
class StrainAnalysis {
 public:
  /// `input`: N accelerations at `time_step` (tint) in record units, given as `model` says;
  /// `acc_unit` (accunit) turns a record unit into length units of `thickl` per s². `padded`,
  /// when given, is the length used from the start.
  StrainAnalysis(std::span<const double> input, double time_step, double acc_unit,
                 const motion::GroundModel& model = {},
                 std::optional<std::size_t> padded = std::nullopt);

  /// Peak |γ| (a fraction) over the first N samples at the middle of layers 1..nlay − 1.
  std::vector<double> peak_strains(std::span<const common::Layer> layers);

  /// What a ground whose properties depend on frequency gives of each soil layer m: its strain
  /// spectrum's amplitudes |S(j·df)| at mid-layer, j = 0 .. N'/2, the transform of the strain
  /// over the padded length N' (df = 1/(N'·tint), unscaled), and its peak strain. Called once a
  /// layer for every padded length tried, the kept length last; the amplitudes live only
  /// during the call, so that no more than one row of them is ever held.
  using StrainSpectrum =
      std::function<void(std::size_t m, std::span<const double> amplitude, double peak, double df)>;

  /// The same for a ground whose properties depend on frequency, each layer's strain spectrum
  /// handed to `spectra`.
  std::vector<double> peak_strains(const motion::VaryingGround& ground,
                                   const StrainSpectrum& spectra);

  /// The padded length in use; none before the first ground.
  std::optional<std::size_t> padded() const { return padded_; }

 private:
  struct Length;
  std::vector<double> peaks_on(Length& length, std::span<const common::Layer> layers,
                               const motion::GroundTransfer& ground,
                               const motion::GroundKinks& kinks);
  Length& length(std::size_t padded);
  std::vector<double> varying_peaks_on(Length& length, const motion::VaryingGround& ground,
                                       const motion::GroundKinks& kinks,
                                       const StrainSpectrum& spectra);
  /// The peak strains of the padded lengths P = `padded`, P/2, ... (`levels` of them, the
  /// longest first), from the transforms of P points folded onto the shorter lengths.
  std::vector<std::vector<double>> folded_peaks(std::size_t padded, std::size_t levels,
                                                std::span<const common::Layer> layers,
                                                const motion::GroundTransfer& ground,
                                                const motion::GroundKinks& kinks);
  /// Chooses the padded length on the first ground as the motions do, with the peaks there.
  std::vector<double> choose_folded(std::span<const common::Layer> layers,
                                    const motion::GroundTransfer& ground,
                                    const motion::GroundKinks& kinks);
  /// Chooses the padded length on the first ground, as the motions do, from `peaks_on(padded)`.
  template <class PeaksOn>
  std::vector<double> choose_length(PeaksOn peaks_on);

  std::vector<double> input_;
  double time_step_, acc_unit_;
  motion::GroundModel model_;
  std::optional<std::size_t> padded_;
  motion::TransformCache transforms_;
  struct Length {
    std::size_t padded;
    std::vector<std::complex<double>> spectrum;      ///< the input's acceleration
    std::vector<std::complex<double>> displacement;  ///< and displacement
    std::optional<motion::PaddingRemainder> remainder;
  };
  std::vector<Length> lengths_;
};

}  // namespace eql
