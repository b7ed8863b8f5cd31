#include "suite/companions.h"

#include <sstream>

#include "common/text_input.h"
#include "motion/motion_program.h"

namespace suite {

bool has_eqlin_section(const std::string& input) {
  std::istringstream in(input);
  common::LineReader reader(in);
  std::string line;
  while (reader.next_line(line)) {
    if (common::columns(line, 1, 7) == "/eqlin/") return true;
  }
  return false;
}

int run_motion(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  return motion::run_program({dir.string()}, out, err);
}

int run_eql(const std::filesystem::path& /*dir*/, std::ostream& /*out*/, std::ostream& err) {
  err << "vem-yx-eql: not available in this build\n";
  return 1;
}

}  // namespace suite
