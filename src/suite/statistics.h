// Statistics of a suite at one period: the scatter of the surface-to-input spectral ratio over
// the runs of the suite.
#pragma once

#include <span>

namespace suite {

/// The statistics of one period over n runs. A value that the runs cannot give (no run, or
/// a log standard deviation of fewer than two runs) is NaN.
struct PeriodStatistics {
  double mean_ratio;          // arithmetic mean of the ratios
  double median_ratio;        // median of the ratios
  double ln_std_ratio;        // sample standard deviation of ln(ratio), divisor n - 1
  double median_psa_input;    // median of the input's PSA
  double median_psa_surface;  // median of the surface's PSA
  int n;                      // number of runs
};

/// Arithmetic mean, summed in the order given (the order of the runs, so the result does not
/// depend on which run finished first). NaN when empty.
double mean(std::span<const double> values);

/// Median: the middle value of the sorted values, the mean of the two middle ones for an even
/// count. NaN when empty.
double median(std::span<const double> values);

/// Sample standard deviation of the natural logarithms (divisor n - 1, as site studies quote
/// the log standard deviation of a suite). NaN for fewer than two values, or where a value is
/// not positive.
double ln_standard_deviation(std::span<const double> values);

/// The statistics of one period: `ratios`, `psa_input` and `psa_surface` hold one value per
/// run, in the same run order.
PeriodStatistics period_statistics(std::span<const double> ratios,
                                   std::span<const double> psa_input,
                                   std::span<const double> psa_surface);

}  // namespace suite
