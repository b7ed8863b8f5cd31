// What the motion companion reads beyond the run's input: the unit of the record and where the
// motion is given.
#pragma once

#include <optional>

#include "common/ground.h"
#include "run/load_run.h"

namespace motion {

/// The range of accunit. The units in use lie far inside it: 0.001 (mm/s² with metres), 0.01
/// (cm/s² with metres), 9.80665 (g with metres), 9806.65 (g with millimetres); a sensor's counts
/// may stand for some 1e-9 m/s². Beyond it a value is a slip (1e308 for 1e3), and strains would
/// overflow or vanish.
inline constexpr double kSmallestAccUnit = 1e-12, kLargestAccUnit = 1e6;

/// Whether `acc_unit` lies in [kSmallestAccUnit, kLargestAccUnit] (NaN does not).
inline bool usable_acc_unit(double acc_unit) {
  return acc_unit >= kSmallestAccUnit && acc_unit <= kLargestAccUnit;
}

/// The range the refusals of accunit name.
inline constexpr const char* kAccUnitRange = "within [1e-12, 1e6]";

/// accunit from the optional section /motin/ of the run's input data file (a header line, then
/// the value, free format): the acceleration one record unit stands for, in length units of
/// `thickl` per s². Empty when there is no such section. A section whose value cannot be read,
/// or lies outside [kSmallestAccUnit, kLargestAccUnit], is refused as input that cannot be used
/// (2), with the line " / Cannot read the values of /motin/ in IDT-file /" or
/// " / accunit of /motin/ is not positive in IDT-file /" or
/// " / accunit of /motin/ is not within [1e-12, 1e6] in IDT-file /".
std::optional<double> read_acc_unit(const run::LoadedRun& run);

/// /motin/ whole: accunit as read_acc_unit() gives it, and where the motion is given on the
/// run's computational ground. The second group of the section (a header line, then inlay,
/// intype) puts it at the top of input layer inlay (1..nlay, default nlay, the half-space) as
/// an outcrop motion (intype 1, the default) or as the total motion within the profile
/// (intype 2); the loader has read and checked it (run::read_motion_location).
struct MotionInput {
  std::optional<double> acc_unit;
  common::InputLocation location;
};
MotionInput read_motion_input(const run::LoadedRun& run);

}  // namespace motion
