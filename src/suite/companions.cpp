#include "suite/companions.h"

#include <sstream>

#include "common/text_input.h"
#include "eql/eql_program.h"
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
  // One thread a run: the suite already keeps one run going per core.
  return motion::run_program({dir.string(), "--threads", "1"}, out, err);
}

int run_eql(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  return eql::run_program({dir.string()}, out, err);
}

}  // namespace suite
