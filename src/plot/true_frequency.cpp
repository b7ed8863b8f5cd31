#include "plot/true_frequency.h"

#include "common/format.h"

namespace plot {

double index_frequency(int j, int n_points, double time_step) {
  return common::row_frequency(j, n_points, time_step);
}

std::vector<SpectrumPoint> spectrum_points(std::span<const spectral::SpectrumRow> rows,
                                           int n_points, double time_step) {
  std::vector<SpectrumPoint> points;
  for (std::size_t k = 0; k < rows.size(); ++k)
    points.push_back(
        {index_frequency(static_cast<int>(k), n_points, time_step), rows[k].fourier_amplitude});
  return points;
}

std::vector<ResponsePoint> response_points(std::span<const layered::ResponseRow> rows, int n_points,
                                           double time_step) {
  std::vector<ResponsePoint> points;
  // Row j (0-based j - 1) holds the ratios at j·df; row j + 1 the input of index j.
  for (std::size_t j = 1; j < rows.size(); ++j) {
    ResponsePoint p;
    p.frequency = index_frequency(static_cast<int>(j), n_points, time_step);
    p.amplification = rows[j - 1].amplification;
    p.sum_amplification = rows[j - 1].sum_amplification;
    p.input_amplitude = rows[j].input_amplitude;
    p.surface_amplitude = p.amplification * p.input_amplitude;
    points.push_back(p);
  }
  return points;
}

}  // namespace plot
