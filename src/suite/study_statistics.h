// The statistics of a randomized study over its realizations and motions, made from the files
// of its run folders and realizations.csv alone, as the rest of the summary is.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "suite/suite_files.h"

namespace suite {

/// The step of profile_stats.csv's depth grid for a thinnest computational soil layer of
/// `thinnest` and a deepest half-space top of `deepest`: the largest 1, 2 or 5 times a power of
/// ten not above thinnest/2, but never finer than deepest/10000 (then the smallest such number
/// at least deepest/10000). 1 for a ground without soil layers.
double profile_grid_step(double thinnest, double deepest);

/// One computational layer of a profile: its top, and a value (NaN when there is none).
struct ProfilePoint {
  double top = 0.0;
  double value = 0.0;
};

/// The value of a layered profile (layers from the surface, the half-space last) at `depth`:
/// the value of the layer whose top is at or above it and whose bottom is below it, the
/// half-space's from its top down.
double layer_value_at(std::span<const ProfilePoint> layers, double depth);
/// The value at `depth` of values given at the layers' tops, linear between two tops, the
/// half-space top's from there down.
double top_value_at(std::span<const ProfilePoint> tops, double depth);

/// profile_stats.csv of the study in `suite_dir`: per depth of the grid, the median and log
/// standard deviation of Vs over the realizations of realizations.csv, and of the peak
/// acceleration (at the tops, linear between them) and the peak strain (of the layer at that
/// depth) over the runs that ended normally, from the profile.csv of their results_folder().
/// Refuses (common::Refusal) a file it cannot use.
std::string profile_stats_csv(const std::filesystem::path& suite_dir,
                              const std::vector<PlannedRun>& plan,
                              const std::vector<RunResult>& results,
                              const std::vector<RunKind>& kinds);

/// A run's Fourier amplitude ratio is left out at a bin where the input's amplitude is below
/// this fraction of its largest.
inline constexpr double kLeastInputAmplitude = 1e-3;

/// The frequencies of amplification.csv: 0.1·10^(j/20) Hz, j = 0, 1, ..., up to `highest`.
std::vector<double> amplification_frequencies(double highest);

/// amplification.csv: per frequency of amplification_frequencies() up to the lowest Nyquist
/// frequency of the runs, the median and log standard deviation over the runs that ended
/// normally of |FFT(surface.acc)| / |FFT(input.acc)| (whole records, unpadded, unsmoothed),
/// linear in frequency between the two bins about it; a run whose lowest bin above zero lies
/// above the frequency, or one of whose two bins has an input amplitude below
/// kLeastInputAmplitude of its largest, is left out at it (empty fields when every run is).
/// RVT runs have no records and are left out.
std::string amplification_csv(const std::filesystem::path& suite_dir,
                              const std::vector<PlannedRun>& plan,
                              const std::vector<RunResult>& results,
                              const std::vector<RunKind>& kinds);

}  // namespace suite
