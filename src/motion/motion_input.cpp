#include "motion/motion_input.h"

#include <cmath>
#include <string>

#include "common/stop.h"
#include "common/text_input.h"

namespace motion {

std::optional<double> read_acc_unit(std::istream& input) {
  common::LineReader in(input);
  in.rewind();
  std::string line;
  bool found = false;
  while (!found && in.next_line(line)) found = common::columns(line, 1, 7) == "/motin/";
  if (!found) return std::nullopt;
  double acc_unit = 0;  // accunit
  if (!in.next_line(line) || common::read_free(in, {&acc_unit}) != common::FreeRead::kOk)
    throw common::Stop(common::kStopBadInput, " / Cannot read the values of /motin/ in IDT-file /");
  if (!(acc_unit > 0) || !std::isfinite(acc_unit))
    throw common::Stop(common::kStopBadInput,
                       " / accunit of /motin/ is not positive in IDT-file /");
  return acc_unit;
}

}  // namespace motion
