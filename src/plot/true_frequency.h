// Where the values of the run files belong on the frequency axis. The run files label row k
// with k·df, the convention of the files users already hold; but the spectrum values of row k
// are those of transform index k − 1, at (k − 1)·df, while the ground's ratios of row k were
// computed at k·df. The plots put every value at the frequency it belongs to.
#pragma once

#include <span>
#include <vector>

#include "layered/response_file.h"
#include "spectral/spectrum_file.h"

namespace plot {

/// The sentence the report and the data files use to say how the run files label their rows.
inline constexpr const char* kRowLabelSentence =
    "The run files label row k with the frequency k·df; the spectrum values of row k (Amp., "
    "F.Amp., AccB) belong to transform index k − 1, that is to (k − 1)·df, while A1/An and "
    "AB1/ABn of row k were computed at k·df. The plots show each value at the frequency it "
    "belongs to, and the surface amplitude as A1/An times AccB at the same frequency.";

/// j·df for transform index j, computed as the run files compute their labels: j/(N·tint).
double index_frequency(int j, int n_points, double time_step);

/// The spectrum at transform index j = 0 .. M − 1 (row j + 1 of the spectrum file).
struct SpectrumPoint {
  double frequency = 0.0;          ///< j·df
  double fourier_amplitude = 0.0;  ///< F.Amp.
};
std::vector<SpectrumPoint> spectrum_points(std::span<const spectral::SpectrumRow> rows,
                                           int n_points, double time_step);

/// The ground and the motions at j·df for j = 1 .. M − 1 (up to the Nyquist frequency): the
/// ratios of response row j, the input amplitude AccB of response row j + 1 (transform index j)
/// and the surface amplitude formed from the two.
struct ResponsePoint {
  double frequency = 0.0;          ///< j·df
  double amplification = 0.0;      ///< A1/An at j·df
  double sum_amplification = 0.0;  ///< AB1/ABn at j·df
  double input_amplitude = 0.0;    ///< AccB of transform index j
  double surface_amplitude = 0.0;  ///< A1/An · AccB, both at j·df
};
std::vector<ResponsePoint> response_points(std::span<const layered::ResponseRow> rows, int n_points,
                                           double time_step);

}  // namespace plot
