#include "spectral/spectrum_file.h"

#include <algorithm>
#include <complex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/fields.h"
#include "common/format.h"
#include "common/run_file_reader.h"
#include "common/run_files.h"
#include "spectral/fft.h"

namespace spectral {

void write_spectrum_header(std::ostream& out) { out << kSpectrumHeader << '\n'; }

void write_spectrum_rows(std::ostream& out, const OneSidedSpectra& spectra, int n_points,
                         double time_step) {
  // The rows go out in a few large pieces, each straight to the file.
  constexpr std::size_t kChunk = 1 << 16;
  constexpr std::size_t kLine = kSpectrumRowLength + 1;
  const std::size_t m = spectra.series_amplitude.size();
  std::string text;
  text.reserve(std::min(m * kLine, kChunk + kLine));
  for (std::size_t i = 0; i < m; ++i) {
    const int k = static_cast<int>(i) + 1;
    const double f = element_frequency(k, n_points, time_step);
    common::append_i_field(text, k, 5);
    for (const double value : {f, 1 / f, spectra.series_amplitude[i], spectra.fourier_amplitude[i],
                               spectra.power[i], spectra.phase[i]}) {
      text += ", ";
      common::append_e_field(text, value, 15, 7);
    }
    text += '\n';
    if (text.size() >= kChunk) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      text.clear();
    }
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::vector<double> write_spectra(std::ostream& spectrum_file, std::span<double> work,
                                  const FilterSettings& settings, const TransformPlan& plan) {
  SpectralBuffers buffers;
  return write_spectra(spectrum_file, work, settings, plan, buffers);
}

std::vector<double> write_spectra(std::ostream& spectrum_file, std::span<double> work,
                                  const FilterSettings& settings, const TransformPlan& plan,
                                  SpectralBuffers& buffers) {
  filter_record(work, settings, plan, buffers);
  std::vector<std::complex<double>>& spectrum = buffers.spectrum;
  fft(work, spectrum, plan.forward);
  OneSidedSpectra& spectra = buffers.spectra;
  amplitude_phase(spectrum, settings.time_step, spectra);
  write_spectrum_header(spectrum_file);
  write_spectrum_rows(spectrum_file, spectra, static_cast<int>(work.size()), settings.time_step);
  return std::move(spectra.series_amplitude);
}

std::vector<double> detail::write_spectra(std::ostream& spectrum_file, std::span<double> work,
                                          const FilterSettings& settings) {
  if (!is_transform_length(work.size()))
    throw std::invalid_argument("record length is not a power of two >= 2");
  return spectral::write_spectra(spectrum_file, work, settings, TransformPlan(work.size()));
}

std::vector<SpectrumRow> read_spectrum_file(std::istream& in) {
  common::RunFileLines lines(in, common::kSpectrumFileName);
  std::string line;
  if (!lines.next(line)) lines.refuse_file("is empty: run vem-yx in this folder first");
  for (const std::string_view failure : {common::kReadErrorLine, common::kNoDataLine})
    if (common::trim(line) == failure)
      lines.refuse("the file holds the record reader's message \"" + std::string(failure) +
                   "\": the last run of vem-yx stopped before its analyses");
  if (line != common::trim_right(kSpectrumHeader))
    lines.refuse("not the header \"" + std::string(kSpectrumHeader) + "\"");

  std::vector<SpectrumRow> rows;
  while (lines.next(line)) {
    if (line.empty()) {
      if (lines.only_blank_lines_left()) break;
      lines.refuse("a blank line between rows");
    }
    lines.expect_length(line, kSpectrumRowLength, "a row");
    SpectrumRow row;
    row.number = static_cast<int>(rows.size()) + 1;
    lines.expect_number(line, 5, row.number, "No.");
    double* const values[] = {&row.frequency,         &row.period, &row.series_amplitude,
                              &row.fourier_amplitude, &row.power,  &row.phase};
    const char* const words[] = {"Freq.", "Period.", "Amp.", "F.Amp.", "P.Amp.", "Phase"};
    for (int j = 0; j < 6; ++j) {
      lines.expect_text(line, 6 + 17 * j, ", ");
      *values[j] = lines.real_at(line, 8 + 17 * j, words[j]);
    }
    rows.push_back(row);
  }
  if (rows.empty()) lines.refuse_file("has its header but no rows");
  return rows;
}

}  // namespace spectral
