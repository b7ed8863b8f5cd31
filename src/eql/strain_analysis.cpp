#include "eql/strain_analysis.h"

#include "common/constants.h"
#include "motion/ground_motions.h"
#include "motion/ground_transfer.h"
#include "motion/largest_magnitude.h"

namespace eql {

StrainAnalysis::StrainAnalysis(std::span<const double> input, double time_step, double acc_unit)
    : n_(input.size()),
      d_omega_(common::kTwoPi /
               (static_cast<double>(motion::kPaddingFactor * input.size()) * time_step)),
      transform_(motion::kPaddingFactor * input.size()),
      displacement_(transform_.bins()) {
  transform_.forward(input, displacement_);
  // Displacement = acceleration / (−ω²); the mean (bin 0) carries no displacement.
  displacement_[0] = 0.0;
  for (std::size_t j = 1; j < displacement_.size(); ++j) {
    const double omega = static_cast<double>(j) * d_omega_;
    displacement_[j] *= -acc_unit / (omega * omega);
  }
}

std::vector<double> StrainAnalysis::peak_strains(std::span<const common::Layer> layers) {
  const motion::TransferSpectra ground =
      motion::GroundTransfer(layers).strain_spectra(d_omega_, transform_.bins());
  // Each strain's spectrum goes straight into the transform's buffer, and its peak is taken
  // from the transform's own output: the inverse there is unscaled, and scaling by 1/N' after
  // the largest magnitude is found gives the same peak, rounding being monotonic.
  const std::span<std::complex<double>> spectrum = transform_.spectrum_buffer();
  const std::span<const double> signal = transform_.signal_buffer().first(n_);
  const double scale = 1.0 / static_cast<double>(transform_.size());
  std::vector<double> peaks(layers.size() - 1);
  for (std::size_t k = 0; k < peaks.size(); ++k) {
    ground.strain_times(k, displacement_, spectrum);
    transform_.inverse_in_place();
    peaks[k] = motion::finite_peak(signal) * scale;
  }
  return peaks;
}

}  // namespace eql
