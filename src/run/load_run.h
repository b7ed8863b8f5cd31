// A run folder's input and record, read as the run reads them, for the programs around it.
#pragma once

#include <filesystem>
#include <vector>

#include "run/input_data.h"

namespace run {

/// The input data file of a run folder and the record it names.
struct LoadedRun {
  RunInput input;
  std::vector<double> record;  // N values: the record zero-filled, or zeros without a record
};

/// Reads "vem-yx.idt" in the run folder `dir` and the record it names as vem-yx does, without
/// writing any file: where vem-yx would stop, the same common::Stop (its code and console
/// lines) is thrown; the lines vem-yx writes to its run files are dropped.
LoadedRun load_run(const std::filesystem::path& dir);

}  // namespace run
