// The free-format reader on arbitrary text: groups of integers and reals read until the text
// ends or a value is refused, and single items parsed as both kinds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "common/text_input.h"
#include "scratch_dir.h"

namespace {

using common::FreeRead;

// The first byte chooses the group: its size (1..5) and which of its values are integers.
FreeRead read_group(common::LineReader& in, std::uint8_t shape, int (&ints)[5],
                    double (&reals)[5]) {
  const int size = 1 + shape % 5;
  common::FreeTarget targets[5];
  for (int i = 0; i < size; ++i) {
    if ((shape >> (3 + i % 5)) & 1)
      targets[i] = &ints[i];
    else
      targets[i] = &reals[i];
  }
  switch (size) {
    case 1:
      return common::read_free(in, {targets[0]});
    case 2:
      return common::read_free(in, {targets[0], targets[1]});
    case 3:
      return common::read_free(in, {targets[0], targets[1], targets[2]});
    case 4:
      return common::read_free(in, {targets[0], targets[1], targets[2], targets[3]});
    default:
      return common::read_free(in, {targets[0], targets[1], targets[2], targets[3], targets[4]});
  }
}

void check_item(std::string_view item) {
  int integer = 0;
  double real = 0.0;
  const bool is_integer = common::parse_integer(item, integer);
  const bool is_real = common::parse_real(item, real);
  if (is_real && !std::isfinite(real)) fuzz::broken("a non-finite real was accepted");
  // Every integer is also a real, of the same value.
  if (is_integer && (!is_real || real != static_cast<double>(integer)))
    fuzz::broken("an integer that does not read as the same real");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  check_item(text);
  std::istringstream stream(text);
  common::LineReader in(stream);
  int ints[5] = {};
  double reals[5] = {};
  // Each group read takes at least one line, so the loop ends with the text.
  for (std::size_t groups = 0;; ++groups) {
    if (groups > text.size() + 1) fuzz::broken("more groups than lines");
    const FreeRead result = read_group(in, data[0], ints, reals);
    for (const double value : reals)
      if (!std::isfinite(value)) fuzz::broken("a non-finite real was read");
    if (result != FreeRead::kOk) break;
  }
  return 0;
}
