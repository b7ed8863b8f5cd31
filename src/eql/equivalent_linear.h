// The equivalent-linear iteration: linear analyses until the properties agree with the strains.
#pragma once

#include <limits>
#include <span>
#include <string>
#include <vector>

#include "common/settings.h"
#include "eql/iteration.h"
#include "eql/soil.h"
#include "motion/ground_transfer.h"

namespace eql {

/// How each analysis's properties follow from those before.
enum class IterationMethod {
  /// Anderson mixing on the layers' log effective strains, safeguarded (see iterate).
  kAnderson,
  /// Plain substitution: every analysis takes the properties the one before gave.
  kSubstitution
};

/// What drives the iteration.
struct IterationSettings {
  double ratio = 0.65;     // ratio
  double tol = 1.0;        // tol [%]
  int maxit = 10;          // maxit
  double time_step = 0.0;  // tint
  double acc_unit = 1.0;   // accunit
  /// The iteration stops when an effective strain [%] exceeds it (--strain-limit).
  double strain_limit_pct = std::numeric_limits<double>::infinity();
  IterationMethod method = IterationMethod::kAnderson;  // --method
};

struct IterationResult {
  std::vector<IterationStep> steps;         ///< one per analysis
  std::vector<LayerProperties> properties;  ///< the strain-compatible layers above the half-space
  bool converged = false;
  /// The first layer (from 1) whose effective strain exceeded strain_limit_pct in the last
  /// step, which ended the iteration; 0 when none did.
  int strain_limit_layer = 0;
};

/// Iterates linear analyses of the ground `layers` (nlay layers, their gmod the Gmax) under the
/// outcrop acceleration `input`: the first analysis takes the small-strain properties, its peak
/// strains at mid-layer give the curves' properties. With substitution every later analysis
/// takes the properties the one before gave. With Anderson mixing (Walker and Ni 2011, SIAM J.
/// Numer. Anal. 49(4)) the second and third analyses do the same, and from the fourth on each
/// takes the curves' properties at log strains extrapolated from the last few accepted
/// analyses (a trial), no strain moving more than a factor that shrinks at every rejection; a
/// trial whose largest residual is above 1.5 times that of the last accepted analysis is
/// rejected, the next analysis is a substitution step from that accepted analysis and the
/// mixing starts again; after 3 rejections the rest is substitution. Stops when an analysis's
/// change (to the properties the next one takes) and residual are both at most `tol` percent,
/// or after `maxit` analyses, or, not converged, when an effective strain exceeds
/// `strain_limit_pct`.
/// The input is given where `model` says, with its complex modulus. `names`, when given, names
/// each layer in messages ("layer 2, sublayer 3"); else "layer k".
IterationResult iterate(std::span<const double> input, const IterationSettings& settings,
                        std::span<const common::Layer> layers, std::span<const LayerCurve> curves,
                        const motion::GroundModel& model = {},
                        std::span<const std::string> names = {});

/// Stops the iteration on a peak strain that is not finite: status 2 with the cause when a
/// layer of `model` lies beyond the computation's range, else 1 (the program's fault).
void require_finite(std::span<const double> peaks, std::span<const common::Layer> model,
                    double time_step, int iteration, std::span<const std::string> names);

/// Refuses (2) a damping above 50 % of a layer of `ground` under the dormieux complex modulus.
void require_usable_damping(std::span<const common::Layer> ground, const motion::GroundModel& model,
                            int iteration, std::span<const std::string> names);

/// The layer model of a ground whose layers above the half-space have `properties`.
std::vector<common::Layer> with_properties(std::span<const common::Layer> layers,
                                           std::span<const LayerProperties> properties);

}  // namespace eql
