// The mathematical constants every program of the toolkit computes with.
#pragma once

#include <numbers>

namespace common {

/// π, the double nearest to it: the one value of π the run and its companions use.
inline constexpr double kPi = std::numbers::pi;
/// 2π; doubling is exact, so this is the double nearest to 2π as well.
inline constexpr double kTwoPi = 2.0 * kPi;

// The digits of the run files were verified with these values: a change shows in them.
static_assert(kPi == 3.141592653589793);
static_assert(kTwoPi == 6.283185307179586);

}  // namespace common
