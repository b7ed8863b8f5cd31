#include "spectral/record_filter.h"

#include <complex>
#include <stdexcept>

#include "spectral/amplitude_phase.h"
#include "spectral/band_pass.h"
#include "spectral/parzen_window.h"

namespace spectral {

void filter_record(std::span<double> record, const FilterSettings& settings,
                   const TransformPlan& plan) {
  SpectralBuffers buffers;
  filter_record(record, settings, plan, buffers);
}

void filter_record(std::span<double> record, const FilterSettings& settings,
                   const TransformPlan& plan, SpectralBuffers& buffers) {
  if (plan.forward.size() != record.size())
    throw std::invalid_argument("transform plan of another length");
  const int n = static_cast<int>(record.size());
  std::vector<std::complex<double>>& spectrum = buffers.spectrum;
  spectrum.resize(record.size());  // every value is overwritten by the transform
  fft(record, spectrum, plan.forward);
  band_pass(spectrum, settings.time_step, settings.low_cut, settings.high_cut);
  OneSidedSpectra& spectra = buffers.spectra;
  amplitude_phase(spectrum, settings.time_step, spectra);
  parzen_smooth(spectra.fourier_amplitude, spectra.power, n, settings.time_step,
                settings.bandwidth);
  impose_amplitude(spectra.fourier_amplitude, spectrum, settings.time_step, settings.low_cut,
                   settings.high_cut);
  inverse_fft(spectrum, plan.inverse);
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = spectrum[i].real();
}

void detail::filter_record(std::span<double> record, const FilterSettings& settings) {
  if (!is_transform_length(record.size()))
    throw std::invalid_argument("record length is not a power of two >= 2");
  spectral::filter_record(record, settings, TransformPlan(record.size()));
}

}  // namespace spectral
