// The list of a suite: one motion per line, "record-file frag [scale]".
#pragma once

#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/exit_status.h"

namespace suite {

/// Refuses a suite that cannot be prepared or summarised from what it was given (the list, the
/// input, a suite file): the message names the file and, where there is one, the line.
[[noreturn]] inline void unusable(const std::string& what) {
  common::refuse(common::kExitBadInput, what);
}

/// One motion of the suite, as its line gives it.
struct Motion {
  std::string record;      ///< the record file as written in the list
  std::string frag;        ///< the frag name, 1 to 5 characters
  std::string scale_text;  ///< the scale as written, "1" when the line gives none
  double scale = 1.0;      ///< multiplies every value of the record
  int line = 0;            ///< line of the list, from 1
};

/// Reads a list: blank lines and lines whose first non-blank character is '#' are skipped;
/// every other line holds a record file, a frag name and an optional positive scale, separated
/// by blanks. Refuses (unusable) "LIST:LINE: ..." (`list_name` as given) for a line that cannot be
/// used, and for a list without motions.
std::vector<Motion> read_motion_list(std::istream& list, const std::string& list_name);

/// Reads the list file `path`; the record names stay as written (relative to its folder).
std::vector<Motion> read_motion_list_file(const std::filesystem::path& path);

}  // namespace suite
