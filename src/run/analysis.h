// The analysis driver: where the record's spectra and the ground's response meet.
#pragma once

#include <ostream>
#include <span>
#include <vector>

#include "common/settings.h"

namespace run {

/// Filters `record` (its size is the point count N) when `ifinp` asks for it, writes the spectra
/// of a filtered copy to `spectrum_file` and the response of the layered ground to
/// `response_file`, driven by the record's Fourier series amplitude, or by a unit spectrum when
/// no record was read (`ifrag` not positive). (SOLVE)
void run_analysis(const common::Settings& settings, std::span<const common::Layer> layers,
                  std::vector<double>& record, std::ostream& spectrum_file,
                  std::ostream& response_file);

}  // namespace run
