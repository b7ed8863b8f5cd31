#include "eql/strain_analysis.h"

#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "motion/largest_magnitude.h"

namespace eql {

StrainAnalysis::StrainAnalysis(std::span<const double> input, double time_step, double acc_unit,
                               const motion::GroundModel& model, std::optional<std::size_t> padded)
    : input_(input.begin(), input.end()),
      time_step_(time_step),
      acc_unit_(acc_unit),
      model_(model),
      padded_(padded) {}

StrainAnalysis::Length& StrainAnalysis::length(std::size_t padded) {
  for (Length& known : lengths_)
    if (known.padded == padded) return known;
  motion::RealTransform& transform = transforms_(padded);
  Length& made = lengths_.emplace_back();
  made.padded = padded;
  made.spectrum.resize(transform.bins());
  transform.forward(input_, made.spectrum);
  made.remainder.emplace(made.spectrum, input_.size(), padded, transforms_);
  made.displacement = motion::displacement_spectrum(
      made.spectrum, common::kTwoPi / (static_cast<double>(padded) * time_step_), acc_unit_);
  return made;
}

std::vector<double> StrainAnalysis::peaks_on(Length& length, std::span<const common::Layer> layers,
                                             const motion::GroundTransfer& ground,
                                             const motion::GroundKinks& kinks) {
  motion::RealTransform& transform = transforms_(length.padded);
  const double d_omega = common::kTwoPi / (static_cast<double>(length.padded) * time_step_);
  // Each strain's spectrum goes straight into the transform's buffer, and its peak is taken
  // from the transform's own output: the inverse there is unscaled, and scaling by 1/N' after
  // the largest magnitude is found gives the same peak, rounding being monotonic.
  const std::span<std::complex<double>> spectrum = transform.spectrum_buffer();
  const std::span<const double> signal = transform.signal_buffer();
  const double scale = 1.0 / static_cast<double>(length.padded);
  std::vector<double> peaks;
  ground.sweep(d_omega, transform.bins(), false,
               [&](std::size_t m, std::span<const std::complex<double>>,
                   std::span<const std::complex<double>> strain) {
                 if (strain.empty()) return;
                 motion::strain_spectrum(strain, length.displacement, length.spectrum[0], acc_unit_,
                                         motion::quasi_static_strain(ground, layers, m),
                                         std::complex<double>(1.0, 0.0), spectrum);
                 transform.inverse_in_place();
                 peaks.push_back(length.remainder->peak(signal, kinks.strain[m]) * scale);
               });
  return peaks;
}

template <class PeaksOn>
std::vector<double> StrainAnalysis::choose_length(PeaksOn peaks_on) {
  if (padded_) return peaks_on(length(*padded_));
  // The motions' choice (motion::ground_motions) for the strains alone: doubled from
  // kPaddingFactor·N until two lengths agree, the longer kept.
  const std::size_t n = input_.size();
  std::size_t padded = motion::kPaddingFactor * n;
  const std::size_t longest =
      std::max(padded, std::min(motion::kLongestPadding, motion::kLongestPaddingFactor * n));
  std::vector<double> shorter = peaks_on(length(padded));
  while (2 * padded <= longest) {
    padded *= 2;
    std::vector<double> longer = peaks_on(length(padded));
    bool agree = true;
    for (std::size_t m = 0; m < longer.size(); ++m)
      agree = agree && std::abs(shorter[m] - longer[m]) <= motion::kPaddingAgreement * longer[m];
    shorter = std::move(longer);
    if (agree) break;
  }
  padded_ = padded;
  // Only the length kept is needed from now on.
  std::erase_if(lengths_, [&](const Length& l) { return l.padded != padded; });
  return shorter;
}

std::vector<double> StrainAnalysis::peak_strains(std::span<const common::Layer> layers) {
  const motion::GroundTransfer ground(layers, model_);
  const motion::GroundKinks kinks =
      motion::ground_kinks(ground, layers, time_step_, acc_unit_, ground.input_layer());
  return choose_length([&](Length& at) { return peaks_on(at, layers, ground, kinks); });
}

std::vector<double> StrainAnalysis::varying_peaks_on(Length& length,
                                                     const motion::VaryingGround& ground,
                                                     const motion::GroundKinks& kinks,
                                                     const StrainSpectrum& spectra) {
  motion::RealTransform& transform = transforms_(length.padded);
  const double df = 1.0 / (static_cast<double>(length.padded) * time_step_);
  const std::span<std::complex<double>> spectrum = transform.spectrum_buffer();
  const std::span<const double> signal = transform.signal_buffer();
  const double scale = 1.0 / static_cast<double>(length.padded);
  std::vector<double> peaks;
  std::vector<double> amplitude(spectrum.size());
  ground.sweep(common::kTwoPi * df, transform.bins(), false,
               [&](std::size_t m, std::span<const std::complex<double>>,
                   std::span<const std::complex<double>> strain) {
                 if (strain.empty()) return;
                 motion::strain_spectrum(
                     strain, length.displacement, length.spectrum[0], acc_unit_,
                     motion::quasi_static_strain(ground.low(), ground.low_layers(), m),
                     std::complex<double>(1.0, 0.0), spectrum);
                 // The inverse transform works in place: the amplitudes first.
                 for (std::size_t j = 0; j < spectrum.size(); ++j)
                   amplitude[j] = std::abs(spectrum[j]);
                 transform.inverse_in_place();
                 peaks.push_back(length.remainder->peak(signal, kinks.strain[m]) * scale);
                 spectra(m, amplitude, peaks.back(), df);
               });
  return peaks;
}

std::vector<double> StrainAnalysis::peak_strains(const motion::VaryingGround& ground,
                                                 const StrainSpectrum& spectra) {
  const motion::GroundKinks kinks = motion::ground_kinks(
      ground.low(), ground.low_layers(), time_step_, acc_unit_, ground.input_layer());
  return choose_length([&](Length& at) { return varying_peaks_on(at, ground, kinks, spectra); });
}

}  // namespace eql
