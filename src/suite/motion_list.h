// The list of a suite: one motion per line, "record-file frag [scale]", or an input of
// vem-yx-rvt, "rvt:source M,R [name] [options]", "rvt:fas FILE D ..." or "rvt:target FILE D ...".
#pragma once

#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/exit_status.h"

namespace suite {

/// Refuses a suite that cannot be prepared or summarised from what it was given (the list, the
/// input, a suite file): the message names the file and, where there is one, the line.
[[noreturn]] inline void unusable(const std::string& what) {
  common::refuse(common::kExitBadInput, what);
}

/// The first item of a list line that gives an input of vem-yx-rvt starts so; the plan's record
/// column of such a run too.
inline constexpr std::string_view kRvtPrefix = "rvt:";
/// The run name of an RVT line that gives none.
inline constexpr const char* kRvtDefaultName = "rvt";

/// One motion of the suite, as its line gives it.
struct Motion {
  std::string record;            ///< the record file as written in the list; for an RVT line its
                                 ///< input and options, blank-separated, commas as blanks
  std::string frag;              ///< the frag name (the run name of an RVT line), 1 to 5 characters
  std::string scale_text = "1";  ///< the scale as written, "1" when the line gives none
  double scale = 1.0;            ///< multiplies every value of the record
  int line = 0;                  ///< line of the list, from 1
  /// An RVT line's items of vem-yx-rvt's /rvtin/ section, in the line's order: the input
  /// ("source" "M,R", or "fas"/"target" with the file's name in the run folder, then
  /// "duration" D) and the options, names without dashes.
  std::vector<std::pair<std::string, std::string>> rvt_items;
  std::string rvt_file;  ///< the FAS or target file as written in the list (relative to it)

  bool rvt() const { return record.starts_with(kRvtPrefix); }
};

/// The name under which an RVT line's FAS or target file is copied into its run folder: its
/// own file name unless it is one a run writes there, else "rvt-input.csv".
std::string rvt_file_copy_name(const std::string& file);

/// Reads a list: blank lines and lines whose first non-blank character is '#' are skipped;
/// every other line holds a record file, a frag name and an optional positive scale, separated
/// by blanks, or an RVT input (a first item "rvt:source", "rvt:fas" or "rvt:target", see
/// docs/vem-yx-suite.md). Refuses (unusable) "LIST:LINE: ..." (`list_name` as given) for a line
/// that cannot be used, and for a list without motions.
std::vector<Motion> read_motion_list(std::istream& list, const std::string& list_name);

/// Reads the list file `path`; the record names stay as written (relative to its folder).
std::vector<Motion> read_motion_list_file(const std::filesystem::path& path);

}  // namespace suite
