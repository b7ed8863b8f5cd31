// What the motion companion reads beyond the run's input: the unit of the record.
#pragma once

#include <istream>
#include <optional>

namespace motion {

/// accunit from the optional section /motin/ of the input data file (key in columns 1..7, a
/// header line, then the value, free format): the acceleration one record unit stands for, in
/// length units of `thickl` per s². Empty when there is no such section. A section whose value
/// cannot be read, or is not a positive finite number, stops with common::Stop (9999) and the
/// line " / Cannot read the values of /motin/ in IDT-file /" or
/// " / accunit of /motin/ is not positive in IDT-file /".
std::optional<double> read_acc_unit(std::istream& input);

}  // namespace motion
