#include "motion/motion_input.h"

#include <cmath>
#include <sstream>
#include <string>

#include "common/exit_status.h"
#include "common/run_files.h"
#include "common/text_input.h"

namespace motion {

namespace {

[[noreturn]] void refuse(const std::string& line) {
  common::refuse(common::kExitBadInput,
                 std::string(common::kInputFileName) + " cannot be used:\n" + line);
}

}  // namespace

std::optional<double> read_acc_unit(const run::LoadedRun& run) {
  const std::optional<std::string_view> section = run.section(run::kMotionSection);
  if (!section) return std::nullopt;
  std::istringstream text{std::string(*section)};
  common::LineReader in(text);
  std::string header;
  double acc_unit = 0;  // accunit
  if (!in.next_line(header) || common::read_free(in, {&acc_unit}) != common::FreeRead::kOk)
    refuse(" / Cannot read the values of /motin/ in IDT-file /");
  if (!(acc_unit > 0)) refuse(" / accunit of /motin/ is not positive in IDT-file /");
  if (!usable_acc_unit(acc_unit))
    refuse(std::string(" / accunit of /motin/ is not ") + kAccUnitRange + " in IDT-file /");
  return acc_unit;
}

MotionInput read_motion_input(const run::LoadedRun& run) {
  return {read_acc_unit(run), run.input_location};
}

}  // namespace motion
