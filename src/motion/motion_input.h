// What the motion companion reads beyond the run's input: the unit of the record.
#pragma once

#include <optional>

#include "run/load_run.h"

namespace motion {

/// accunit from the optional section /motin/ of the run's input data file (a header line, then
/// the value, free format): the acceleration one record unit stands for, in length units of
/// `thickl` per s². Empty when there is no such section. A section whose value cannot be read,
/// or is not a positive finite number, is refused as input that cannot be used (2), with the
/// line " / Cannot read the values of /motin/ in IDT-file /" or
/// " / accunit of /motin/ is not positive in IDT-file /".
std::optional<double> read_acc_unit(const run::LoadedRun& run);

}  // namespace motion
