#include "spectral/record_filter.h"

#include <complex>
#include <stdexcept>

#include "spectral/amplitude_phase.h"
#include "spectral/band_pass.h"
#include "spectral/parzen_window.h"

namespace spectral {

namespace {

// The pipeline, with `forward(record, spectrum)` as its forward transform.
template <typename Forward>
void filter_with(std::span<double> record, const FilterSettings& settings, Forward forward) {
  if (!is_transform_length(record.size()))
    throw std::invalid_argument("record length is not a power of two >= 2");
  const int n = static_cast<int>(record.size());
  std::vector<std::complex<double>> spectrum(record.size());
  forward(record, spectrum);
  band_pass(spectrum, settings.time_step, settings.low_cut, settings.high_cut);
  OneSidedSpectra spectra = amplitude_phase(spectrum, settings.time_step);
  parzen_smooth(spectra.fourier_amplitude, spectra.power, n, settings.time_step,
                settings.bandwidth);
  impose_amplitude(spectra.fourier_amplitude, spectrum, settings.time_step, settings.low_cut,
                   settings.high_cut);
  inverse_fft(spectrum);
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = spectrum[i].real();
}

}  // namespace

void filter_record(std::span<double> record, const FilterSettings& settings) {
  filter_with(
      record, settings,
      [](std::span<const double> in, std::span<std::complex<double>> out) { fft(in, out); });
}

void filter_record(std::span<double> record, const FilterSettings& settings,
                   const Twiddles& forward) {
  filter_with(record, settings,
              [&forward](std::span<const double> in, std::span<std::complex<double>> out) {
                fft(in, out, forward);
              });
}

}  // namespace spectral
