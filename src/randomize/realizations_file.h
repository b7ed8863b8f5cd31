// realizations.csv: the randomized grounds as the runs compute them.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "common/ground.h"
#include "randomize/generators.h"

namespace randomize {

/// The text of realizations.csv (common::kRealizationsHeader) for `realizations`, in their
/// order: one row per computational layer of each (its soil layers split as `split` says, the
/// half-space last with thickness 0): `layer` the computational layer from 1, `sublayer` its
/// number within its realization layer, `depth_top` and `thickness` in units of thickl, `vs`,
/// `density`, `damping` a fraction as hh, `eps_g` and `eps_d` the layer's deviates of the
/// curves (empty for the half-space and when the curves are not randomized). Numbers are the
/// shortest text that reads back the same.
std::string realizations_csv(std::span<const Realization> realizations,
                             const std::optional<common::Split>& split);

}  // namespace randomize
