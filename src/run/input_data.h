// The input data file: seven keyed sections describing one run, and their echo.
#pragma once

#include <filesystem>
#include <istream>
#include <ostream>
#include <vector>

#include "common/settings.h"

namespace run {

/// Reads the seven sections of the input data file `input` (unit 8), each found from the first
/// line of the file, and writes their echo to `echo` (unit 9) section by section. Fills
/// `settings` (which arrives with the run's defaults) and `layers` (first resized to 20 zero
/// layers) and refuses input the run cannot use with a common::Stop (9999). When `ifrag` is
/// positive it reads the record named in /file_frag/ (relative names are taken against `dir`;
/// failures also write a line to `spectrum_file`, unit 11). `record` comes back with exactly
/// `settings.n_points` values: the record and its zeros, or all zeros when no record is read.
/// (INPDAT)
void read_input_data(std::istream& input, std::ostream& echo, std::ostream& spectrum_file,
                     const std::filesystem::path& dir, common::Settings& settings,
                     common::LayerModel& layers, std::vector<double>& record);

}  // namespace run
