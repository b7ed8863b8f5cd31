// vem-yx-rvt's analysis: the ground of a run driven by a Fourier amplitude spectrum, its
// response spectra and profile of peaks by random vibration theory. The analysis is a value;
// the folder vem-yx-rvt/ is written from it.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/ground.h"
#include "common/settings.h"
#include "eql/equivalent_linear.h"
#include "motion/ground_transfer.h"
#include "rvt/fas_table.h"
#include "rvt/peak_calculators.h"
#include "rvt/spectral_moments.h"

namespace rvt {

/// What the ground makes of an input power spectrum |A|² on a grid: |TF|² to the surface at
/// every grid point, and the spectral moments of the motion at the top of every layer, of its
/// displacement and velocity relative to the input's layer and of the strain at the middle of
/// every soil layer, accumulated piece by piece so that no row of all layers is kept; and |G*|
/// of every soil layer, which turns a peak strain into a peak stress. The one place where the
/// ground's kernel is called.
struct GroundResponse {
  std::vector<double> surface;  ///< |TF|² at the surface; empty without `with_top`
  std::vector<Moments> top;     ///< per layer; empty without `with_top`
  /// Per layer, of (TF_top(m) − TF_top(input layer)) times the input's displacement
  /// (acceleration·`acc_unit`/ω²) and velocity (·`acc_unit`/ω); empty without `with_top` and
  /// `acc_unit`.
  std::vector<Moments> relative_displacement, relative_velocity;
  std::vector<Moments> strain;       ///< per soil layer; empty without `acc_unit`
  std::vector<double> modulus_size;  ///< |G*| per soil layer, in the model's form
};

/// The transfer functions are those of `model` (its complex modulus, and the input motion where
/// it says: by default the outcrop motion of the half-space), per unit displacement for the
/// strains, the displacement being the acceleration·`acc_unit`/(2πf)². Relative motions are
/// taken against the motion within the ground at the top of the input's layer. A grid without
/// pieces is computed point by point.
GroundResponse ground_transfer(std::span<const common::Layer> layers,
                               const motion::GroundModel& model, const FrequencyGrid& grid,
                               std::span<const double> input_power, std::optional<double> acc_unit,
                               bool with_top = true);

/// The ground an analysis computes on: its computational layers (the half-space last) with the
/// input layer and sublayer of each, the model of the input and the complex modulus, and σ'v at
/// the middle of every soil layer where the unit weights are known (else empty).
struct RvtGround {
  common::Ground ground;
  motion::GroundModel model;
  std::vector<double> vertical_effective_stress;
};

/// The ground of `layers` alone: unsplit, the outcrop of the half-space, the seed modulus.
RvtGround plain_ground(std::span<const common::Layer> layers);

/// The input motion and how its peaks are found.
struct RvtInput {
  FasTable fas;                   ///< record units·s, zero outside its points
  std::string description;        ///< for the console and summary ("source M 6.5, R 20 km, wna")
  PeakModel peak;                 ///< duration, calculator, BT15 table and its M and R
  double f_lo = 0.0, f_hi = 0.0;  ///< the band to integrate over [Hz]
};

struct RvtAnalysis {
  std::vector<common::Layer> layers;
  std::vector<int> layer_number, sublayer;  ///< of every computational layer
  motion::GroundModel model;                ///< its input always given
  std::vector<double> vertical_effective_stress;
  std::optional<double> acc_unit;
  RvtInput input;
  FrequencyGrid grid;
  std::vector<double> fas_input, transfer;  ///< at the grid's frequencies; transfer = |TF| surface
  std::vector<double> periods, damping;
  std::vector<double> psa_input, psa_surface;  ///< damping by damping, each over every period
  double pga_input = 0.0;
  std::vector<double> peak_acceleration_top, peak_strain_mid, peak_stress_mid;
  /// Per layer top, relative to the input's layer [thickl, thickl/s]; empty without acc_unit.
  std::vector<double> peak_relative_displacement_top, peak_relative_velocity_top;
  /// The equivalent-linear iteration by RVT that gave `layers`, when /eqlin/ asked for it.
  std::optional<eql::IterationResult> eql;
};

/// The grid's relative step: at most 0.005, an eighth of the smallest oscillator damping and
/// a quarter of the smallest damping of a soil layer (taken as 0.002 at least). A resonance of
/// damping ζ is about 2ζ wide in relative frequency: Simpson's rule then takes it to better
/// than 1e-5 (the tests' sharp grounds to 1e-7).
double grid_step(std::span<const common::Layer> layers, std::span<const double> damping);

/// The analysis of `ground` under `input`.
RvtAnalysis analyse(const RvtGround& ground, std::optional<double> acc_unit, const RvtInput& input,
                    std::vector<double> periods, std::vector<double> damping);

/// Writes vem-yx-rvt/ in `dir` (the caller holds the folder's lock). Returns the console lines.
std::string write_rvt_folder(const std::filesystem::path& dir, const RvtAnalysis& analysis);

}  // namespace rvt
