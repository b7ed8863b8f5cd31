#include "suite/motion_list.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "common/companion_files.h"
#include "common/stop.h"
#include "common/text_input.h"

namespace suite {

namespace {

std::vector<std::string> split_blanks(const std::string& line) {
  std::vector<std::string> items;
  std::istringstream in(line);
  std::string item;
  while (in >> item) items.push_back(item);
  return items;
}

// The names travel into CSV files and into the fixed columns of the input data file.
bool fits_csv(const std::string& text) { return text.find_first_of(",\"") == std::string::npos; }

// Records are scaled by factors of some 0.1 to 10; far beyond, a scale is a slip, and a record
// scaled by 1e-300 underflows to a motion of zeros, by 1e300 overflows.
constexpr double kSmallestScale = 1e-6, kLargestScale = 1e6;

}  // namespace

std::vector<Motion> read_motion_list(std::istream& list, const std::string& list_name) {
  std::vector<Motion> motions;
  common::LineReader reader(list);
  std::string line;
  int number = 0;
  while (reader.next_line(line)) {
    ++number;
    const auto items = split_blanks(line);
    if (items.empty() || items.front().front() == '#') continue;
    const std::string where = list_name + ":" + std::to_string(number) + ": ";
    if (items.size() < 2 || items.size() > 3) {
      unusable(where + "expected \"record-file frag [scale]\", found " +
               std::to_string(items.size()) + " item" + (items.size() == 1 ? "" : "s"));
    }
    Motion motion;
    motion.record = items[0];
    motion.frag = items[1];
    motion.line = number;
    if (!fits_csv(motion.record)) {
      unusable(where + "the record file name " + common::quoted(motion.record) +
               " holds a comma or a quote");
    }
    if (motion.record.size() > 4096) unusable(where + "the record file name is too long");
    if (motion.frag.size() > 5 || !fits_csv(motion.frag)) {
      unusable(where + "the frag name " + common::quoted(motion.frag) +
               " is not 1 to 5 characters without commas or quotes");
    }
    if (items.size() == 3) {
      motion.scale_text = items[2];
      if (!common::parse_real(items[2], motion.scale) || !std::isfinite(motion.scale) ||
          !(motion.scale > 0.0)) {
        unusable(where + "the scale " + common::quoted(items[2]) + " is not a positive number");
      }
      if (!(motion.scale >= kSmallestScale && motion.scale <= kLargestScale))
        unusable(where + "the scale " + common::quoted(items[2]) + " is outside [1e-6, 1e6]");
    } else {
      motion.scale_text = "1";
    }
    motions.push_back(motion);
  }
  if (list.bad()) unusable(list_name + ": cannot be read");
  if (motions.empty()) unusable(list_name + ": no motions in the list");
  return motions;
}

std::vector<Motion> read_motion_list_file(const std::filesystem::path& path) {
  std::string text;
  for (const std::string& line : common::read_text_lines(path, "the list")) text += line + '\n';
  std::istringstream in(text);
  return read_motion_list(in, path.string());
}

}  // namespace suite
