// The input data file: seven keyed sections describing one run, and their echo.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "common/settings.h"

namespace run {

/// What the input data file describes: the settings, the ground and the record to read.
struct RunInput {
  common::Settings settings;          // n_points is `ndat` as written, before the record is padded
  std::vector<common::Layer> layers;  // exactly `nlay` layers, layer 1 first
  std::string record_file;            // dfile, trailing blanks removed; empty when ifrag <= 0
  std::string frag;                   // frag, 5 columns as written; empty when ifrag <= 0
};

/// Reads the seven sections of the input data file `input` ("vem-yx.idt"), each found from the
/// first line of the file, and writes their echo ("vem-yx.odt") to `echo` section by section.
/// Settings start from the run's defaults. Input the run cannot use is refused with a
/// common::Stop (9999). Opens no record and writes nothing else. (INPDAT)
RunInput read_input_data(std::istream& input, std::ostream& echo);

}  // namespace run
