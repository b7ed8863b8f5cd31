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

/// What drives the iteration.
struct IterationSettings {
  double ratio = 0.65;     // ratio
  double tol = 1.0;        // tol [%]
  int maxit = 10;          // maxit
  double time_step = 0.0;  // tint
  double acc_unit = 1.0;   // accunit
  /// The iteration stops when an effective strain [%] exceeds it (--strain-limit).
  double strain_limit_pct = std::numeric_limits<double>::infinity();
};

struct IterationResult {
  std::vector<IterationStep> steps;         ///< one per analysis
  std::vector<LayerProperties> properties;  ///< the strain-compatible layers above the half-space
  bool converged = false;
  /// The first layer (from 1) whose effective strain exceeded strain_limit_pct in the last
  /// step, which ended the iteration; 0 when none did.
  int strain_limit_layer = 0;
};

/// Iterates linear analyses of the ground `layers` (its layers, their gmod the Gmax, each with
/// its curve in `curves`) under the acceleration `input`, given where `model` says and with its
/// complex modulus: every analysis takes the properties of the step before (the small-strain
/// ones first), its peak strains at mid-layer give the next. Stops when a step's change is at
/// most `tol` percent, or after `maxit` analyses, or, not converged, when an effective strain
/// exceeds `strain_limit_pct`. `names`, when given, names each layer in messages ("layer 2,
/// sublayer 3"); else "layer k".
IterationResult iterate(std::span<const double> input, const IterationSettings& settings,
                        std::span<const common::Layer> layers, std::span<const LayerCurve> curves,
                        const motion::GroundModel& model = {},
                        std::span<const std::string> names = {});

/// The layer model of a ground whose layers above the half-space have `properties`.
std::vector<common::Layer> with_properties(std::span<const common::Layer> layers,
                                           std::span<const LayerProperties> properties);

}  // namespace eql
