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

/// The largest ground and record the reader takes. The defaults are vem-yx's own; the
/// companions read with companion_limits().
struct InputLimits {
  int layers = common::kLayerCapacity;   ///< the most layers, nlay
  int values = common::kRecordCapacity;  ///< the largest ndat
};

/// The companions' limits: 2000 layers and ndat up to 1,048,576.
InputLimits companion_limits();

/// Reads the seven sections of the input data file `input` ("vem-yx.idt"), each found from the
/// first line of the file, and writes their echo ("vem-yx.odt") to `echo` section by section.
/// Settings start from the run's defaults. Input the run cannot use is refused with a
/// common::Stop (9999). Opens no record and writes nothing else. With `limits` above vem-yx's,
/// a layer line may name any layer up to the larger of 20 and nlay, so that within vem-yx's
/// limits the companions read exactly what vem-yx reads. (INPDAT)
RunInput read_input_data(std::istream& input, std::ostream& echo, const InputLimits& limits = {});

}  // namespace run
