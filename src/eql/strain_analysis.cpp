#include "eql/strain_analysis.h"

#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "motion/largest_magnitude.h"
#include "motion/padding_folding.h"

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

std::vector<std::vector<double>> StrainAnalysis::folded_peaks(std::size_t padded,
                                                              std::size_t levels,
                                                              std::span<const common::Layer> layers,
                                                              const motion::GroundTransfer& ground,
                                                              const motion::GroundKinks& kinks) {
  motion::RealTransform& transform = transforms_(padded);
  std::vector<std::complex<double>> input_spectrum(transform.bins());
  transform.forward(input_, input_spectrum);
  const double d_omega = common::kTwoPi / (static_cast<double>(padded) * time_step_);
  const std::vector<std::complex<double>> displacement =
      motion::displacement_spectrum(input_spectrum, d_omega, acc_unit_);
  motion::Folding folding(input_spectrum, input_.size(), padded, levels, transforms_);
  const std::span<std::complex<double>> spectrum = transform.spectrum_buffer();
  const std::span<const double> signal = transform.signal_buffer();
  const double scale = 1.0 / static_cast<double>(padded);
  std::vector<std::vector<double>> peaks(levels);
  ground.sweep(d_omega, transform.bins(), false,
               [&](std::size_t m, std::span<const std::complex<double>>,
                   std::span<const std::complex<double>> strain) {
                 if (strain.empty()) return;
                 motion::strain_spectrum(strain, displacement, input_spectrum[0], acc_unit_,
                                         motion::quasi_static_strain(ground, layers, m),
                                         std::complex<double>(1.0, 0.0), spectrum);
                 transform.inverse_in_place();
                 folding.each_level(signal, kinks.strain[m], nullptr,
                                    [&](std::size_t level, double largest) {
                                      peaks[level].push_back(largest * scale);
                                    });
               });
  return peaks;
}

std::vector<double> StrainAnalysis::choose_folded(std::span<const common::Layer> layers,
                                                  const motion::GroundTransfer& ground,
                                                  const motion::GroundKinks& kinks) {
  // The motions' ladder (motion::ground_motions) for the strains alone: kPaddingFactor·N, twice
  // that and so on until two lengths agree, the longer kept. Each length transformed gives the
  // shorter ones by folding, so the lengths go up four times at a step: one transform there
  // settles the next two pairs.
  const std::size_t n = input_.size();
  const std::size_t shortest = motion::kPaddingFactor * n;
  const std::size_t limit =
      std::max(shortest, std::min(motion::kLongestPadding, motion::kLongestPaddingFactor * n));
  std::size_t longest = shortest;
  while (2 * longest <= limit) longest *= 2;
  std::size_t low = shortest;  // the shortest length not yet told apart from the next
  std::size_t padded = std::min(longest, 2 * shortest);
  std::vector<double> kept;
  for (;;) {
    std::size_t levels = 1;
    while ((low << (levels - 1)) < padded) ++levels;
    std::vector<std::vector<double>> peaks = folded_peaks(padded, levels, layers, ground, kinks);
    std::optional<std::size_t> level;  // of the length kept
    for (std::size_t i = levels - 1; i >= 1 && !level; --i) {
      bool agree = true;
      for (std::size_t m = 0; m < peaks[i - 1].size(); ++m)
        agree = agree && std::abs(peaks[i][m] - peaks[i - 1][m]) <=
                             motion::kPaddingAgreement * peaks[i - 1][m];
      if (agree) level = i - 1;
    }
    if (!level && padded >= longest) level = 0;  // never settled: the longest
    if (level) {
      padded_ = padded >> *level;
      kept = std::move(peaks[*level]);
      break;
    }
    low = padded;
    padded = std::min(longest, 4 * padded);
  }
  // Only the length kept is needed from now on.
  std::erase_if(lengths_, [&](const Length& l) { return l.padded != *padded_; });
  return kept;
}

std::vector<double> StrainAnalysis::peak_strains(std::span<const common::Layer> layers) {
  const motion::GroundTransfer ground(layers, model_);
  const motion::GroundKinks kinks =
      motion::ground_kinks(ground, layers, time_step_, acc_unit_, ground.input_layer());
  if (!padded_) return choose_folded(layers, ground, kinks);
  return peaks_on(length(*padded_), layers, ground, kinks);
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
