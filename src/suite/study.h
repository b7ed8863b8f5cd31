// A randomized study: the run folders' input of each realization of the ground.
#pragma once

#include <cstddef>
#include <string>

#include "randomize/generators.h"
#include "run/load_run.h"

namespace suite {

/// The name of realization `number`'s folder in a study of `count` realizations: "rNNN", the
/// number zero-filled to at least three digits (more for a study of 1000 and more, so that the
/// names sort in order). The width depends on the whole study, never on the part prepared.
std::string realization_folder_name(int number, int count);

/// The strains [%] at which a layer's varied curves are tabulated into /eqtab/: 1e-5 % to 10 %,
/// ten points a decade.
inline constexpr int kCurvePointsPerDecade = 10;
inline constexpr int kCurveLeastDecade = -5;
inline constexpr int kCurveMostDecade = 1;

/// The input data file of one realization, made from the input `base` (the run as loaded):
/// /lyinf/ holds the realization's computational layers (split as /split/ says), /split/ and
/// /rndin/ are dropped, and every curve line of /eqlin/ is written for each computational soil
/// layer of the input layer it was drawn from (the input layer at its mid-depth, the deepest
/// soil layer below the input's soil). With `curves`, the curves of every layer that is not
/// linear are Darendeli's deviates applied to its mean curves at its own stress, tabulated in
/// /eqtab/ (one table a layer, in place of the input's tables). Every other line is the
/// input's. Refuses (common::Refusal, kExitBadInput) a realization of more computational
/// layers than the companions take, an input whose /motin/ gives the motion at another layer
/// than the half-space, and curves that cannot be evaluated.
std::string realization_input(const run::LoadedRun& base, const randomize::Realization& realization,
                              bool curves);

}  // namespace suite
