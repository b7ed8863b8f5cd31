#include "run/analysis.h"

#include <algorithm>

#include "layered/response.h"
#include "spectral/record_filter.h"
#include "spectral/spectrum_file.h"

namespace run {

void run_analysis(const common::Settings& settings, std::span<const common::Layer> layers,
                  std::vector<double>& record, std::ostream& spectrum_file,
                  std::ostream& response_file) {
  const spectral::FilterSettings filter{settings.time_step, settings.bandwidth, settings.low_cut,
                                        settings.high_cut};
  // Every transform of the run has the record's length: their twiddle factors are formed once.
  const spectral::TransformPlan plan(record.size());
  spectral::SpectralBuffers buffers;
  if (settings.ifinp > 0) spectral::filter_record(record, filter, plan, buffers);

  std::vector<double> work(record);  // wrec
  std::vector<double> amp = spectral::write_spectra(spectrum_file, work, filter, plan, buffers);
  // Without a record the ground alone is of interest: its transfer function.
  if (settings.ifrag <= 0) std::fill(amp.begin(), amp.end(), 1.0);

  layered::solve_response(response_file, amp, layers, static_cast<int>(record.size()),
                          settings.time_step);
}

}  // namespace run
