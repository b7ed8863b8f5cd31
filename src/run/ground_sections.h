// The companions' sections of the input that shape the ground they compute: /split/, and the
// second group of /motin/ (where the motion is given). vem-yx reads neither.
#pragma once

#include <optional>
#include <string_view>

#include "common/ground.h"

namespace run {

class InputSections;

inline constexpr const char* kSplitSection = "/split/";

/// /split/ of `text` (indexed by `sections`): a header line, then fmax and frac, free format.
/// None without the section. Refuses (2) values that cannot be read (a number that is not
/// finite among them), fmax not above 0 and frac outside (0, 1], each named with its section.
std::optional<common::Split> read_split(std::string_view text, const InputSections& sections);

/// Where /motin/ gives the motion: its optional second group after accunit (a header line,
/// then inlay and intype). Empty members where the group, or an item of it, is not given.
struct MotionLocation {
  std::optional<int> input_layer;         ///< inlay, 1..nlay
  std::optional<common::InputType> type;  ///< intype 1 or 2
};

/// The second group of /motin/ of `text` for a ground of `n_layers` layers. The group follows
/// the line that completes accunit: the next line that is not blank and is no key line is its
/// header. Without the section, or when accunit itself cannot be read (its reader refuses
/// that), nothing is given. Refuses (2) a group whose values cannot be read, inlay outside
/// 1..nlay and intype other than 1 or 2.
MotionLocation read_motion_location(std::string_view text, const InputSections& sections,
                                    int n_layers);

/// The unit weights of the second group of /eqlin/ (a header line and ratio, tol, maxit, then a
/// header line and gwl, gamw, grav), for the stresses that need σ'v. None without /eqlin/, or
/// where those values cannot be read or grav is not positive: the strain-compatible analysis,
/// whose section it is, refuses them there.
std::optional<common::UnitWeights> read_unit_weights(std::string_view text,
                                                     const InputSections& sections);

/// The input location on `ground` (the computational layers of `n_layers` input layers) for
/// the input layer `input_layer` (1-based; none: the half-space) and `type` (none: outcrop).
common::InputLocation location_on(const common::Ground& ground, int n_layers,
                                  std::optional<int> input_layer,
                                  std::optional<common::InputType> type);

}  // namespace run
