// The record file reader on arbitrary bytes: the first two bytes give the capacity (the /dainf/
// value, 2..10000), the next five the frag name, the rest is the record file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "common/stop.h"
#include "run/record_file.h"
#include "scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  const int capacity = 2 + (data[0] << 8 | data[1]) % 9999;
  const std::string frag(reinterpret_cast<const char*>(data) + 2, 5);
  std::istringstream file(std::string(reinterpret_cast<const char*>(data) + 7, size - 7));
  std::ostringstream spectrum_file;
  try {
    const std::vector<double> record = run::read_record(file, frag, capacity, spectrum_file);
    const std::size_t n = record.size();
    if (n < 2 || n > static_cast<std::size_t>(capacity) || (n & (n - 1)) != 0)
      fuzz::broken("a record length that is not a power of two within the capacity");
    for (const double value : record)
      if (!std::isfinite(value)) fuzz::broken("a non-finite record value");
    if (!spectrum_file.str().empty()) fuzz::broken("a line written for a record read whole");
  } catch (const common::Stop& stop) {
    fuzz::check_reader_stop(stop);
    const std::string written = spectrum_file.str();
    if (written.empty() || written.find('\n') != written.size() - 1)
      fuzz::broken("a stop that did not write one line to the spectrum file");
  }
  return 0;
}
