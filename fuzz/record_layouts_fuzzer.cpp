// The database readers of vem-yx-record on arbitrary bytes: the first byte picks the layout
// (or detection from the header), the rest is the file. A reader either gives a record it can
// vouch for or names the line it could not read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "record/readers.h"
#include "scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::istringstream file(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  const std::vector<std::string> lines = record::split_lines(file);
  const record::Format format =
      data[0] % 6 == 5 ? record::detect_format(lines) : static_cast<record::Format>(data[0] % 6);
  try {
    const record::RawRecord raw = record::read_raw_record(lines, format, "record.NS1");
    if (raw.values.empty()) fuzz::broken("a record without values");
    if (raw.time_step < 0.0 || !std::isfinite(raw.time_step)) fuzz::broken("a bad time step");
    if (raw.format != record::Format::kText && !(raw.time_step > 0.0))
      fuzz::broken("a database record without its time step");
    if (raw.component.size() > 5) fuzz::broken("a component longer than a frag");
    for (const double value : raw.values)
      if (!std::isfinite(value)) fuzz::broken("a non-finite value");
  } catch (const record::InputError& error) {
    if (error.line < 0 || static_cast<std::size_t>(error.line) > lines.size())
      fuzz::broken("a fault on a line the file does not have");
    if (std::string(error.what()).empty()) fuzz::broken("a fault that says nothing");
  }
  return 0;
}
