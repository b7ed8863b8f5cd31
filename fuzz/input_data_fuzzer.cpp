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
#include "run/record_file.h"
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

namespace {

/// The companions read within their limits what vem-yx reads within its own: the same
/// settings and layers where vem-yx accepts the input, and a refusal by vem-yx of anything
/// within its limits that they accept is a fault.
void check_companion_reading(const std::string& text, bool core_accepted,
                             const run::RunInput* core) {
  std::istringstream input(text);
  std::ostringstream echo;
  try {
    const run::RunInput companion = run::read_input_data(input, echo, run::companion_limits());
    const bool within = companion.layers.size() <= std::size_t{common::kLayerCapacity} &&
                        companion.settings.n_points <= common::kRecordCapacity;
    if (within && !core_accepted) fuzz::broken("vem-yx refuses what is within its limits");
    if (core != nullptr &&
        (companion.layers != core->layers ||
         companion.settings.n_points != core->settings.n_points ||
         companion.record_file != core->record_file || companion.frag != core->frag))
      fuzz::broken("the companions read another input than vem-yx");
  } catch (const common::Stop& stop) {
    if (core_accepted) fuzz::broken("the companions refuse what vem-yx accepts");
    fuzz::check_reader_stop(stop);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream input(text);
  std::ostringstream echo;
  std::ostringstream spectrum_file;
  bool input_read = false;
  try {
    const run::RunInput run_input = run::read_input_data(input, echo);
    input_read = true;
    check_companion_reading(text, true, &run_input);
    if (!spectrum_file.str().empty()) fuzz::broken("the input reader wrote a record line");
    const common::Settings& settings = run_input.settings;
    const std::vector<double> record =
        run::read_run_record(run_input, fuzz::scratch_dir(), spectrum_file);
    const std::size_t n = record.size();
    if (n < 2 || n > 8192 || (n & (n - 1)) != 0) fuzz::broken("N is not a transform length");
    if (n > static_cast<std::size_t>(settings.n_points)) fuzz::broken("record longer than ndat");
    const std::vector<common::Layer>& layers = run_input.layers;
    if (layers.size() < 2 || layers.size() > static_cast<std::size_t>(common::kLayerCapacity))
      fuzz::broken("nlay outside 2..20");
    if (!(settings.time_step > 0.0) || !std::isfinite(settings.time_step))
      fuzz::broken("tint not positive");
    for (const common::Layer& layer : layers) {
      if (!(layer.density > 0.0) || !(layer.velocity > 0.0))
        fuzz::broken("a layer of the analysis without density or velocity");
      for (const double value :
           {layer.thickness, layer.density, layer.velocity, layer.damping_ratio})
        if (!std::isfinite(value)) fuzz::broken("a non-finite layer value");
    }
  } catch (const common::Stop& stop) {
    fuzz::check_reader_stop(stop);
    if (!input_read) check_companion_reading(text, false, nullptr);
  }
  return 0;
}
