// The input data file reader on arbitrary bytes as "vem-yx.idt". Its scratch folder holds a
// small record file "record.acc" with the frags NS, EW and NS01, which the seeds name.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "common/settings.h"
#include "common/stop.h"
#include "run/input_data.h"
#include "scratch_dir.h"

namespace {

constexpr const char* kRecordFile =
    "fuzz record\n"
    "NS   north-south\n  0.5\n -0.25\n  1.0E-01\n"
    "EW   east-west\n  2.0\n  0.0\n -2.0\n  0.0\n  2.0\n"
    "NS01 short\n  1.0\n 1.0D+00\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::write_whole_file(fuzz::scratch_dir() / "record.acc", kRecordFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream echo;
  std::ostringstream spectrum_file;
  common::Settings settings;
  common::LayerModel layers;
  std::vector<double> record;
  try {
    run::read_input_data(input, echo, spectrum_file, fuzz::scratch_dir(), settings, layers, record);
    const int n = settings.n_points;
    if (n < 2 || n > 8192 || (n & (n - 1)) != 0) fuzz::broken("ndat is not a transform length");
    if (record.size() != static_cast<std::size_t>(n)) fuzz::broken("record of another length");
    if (settings.n_layers < 2 || settings.n_layers > common::kLayerCapacity)
      fuzz::broken("nlay outside the layer tables");
    if (!(settings.time_step > 0.0) || !std::isfinite(settings.time_step))
      fuzz::broken("tint not positive");
    for (int k = 0; k < settings.n_layers; ++k) {
      const auto j = static_cast<std::size_t>(k);
      if (!(layers.density[j] > 0.0) || !(layers.velocity[j] > 0.0))
        fuzz::broken("a layer of the analysis without density or velocity");
      for (const double value :
           {layers.thickness[j], layers.density[j], layers.velocity[j], layers.damping_ratio[j]})
        if (!std::isfinite(value)) fuzz::broken("a non-finite layer value");
    }
  } catch (const common::Stop& stop) {
    fuzz::check_reader_stop(stop);
  }
  return 0;
}
