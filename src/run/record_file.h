// The record file: a frag name line followed by the values of that frag, one per line.
#pragma once

#include <filesystem>
#include <istream>
#include <ostream>
#include <string_view>
#include <vector>

#include "run/input_data.h"

namespace run {

/// The record the run analyses, the step after read_input_data(): when `ifrag` is positive the
/// frag `input.frag` of the record file `input.record_file` (taken against the working directory
/// `dir` when relative) zero-filled to a power of two not above `ndat`, else `ndat` zeros. Its
/// size is the point count N of the run. Failures write their line to `spectrum_file`
/// ("Acci-yx.frd") and throw common::Stop as read_record_file() does.
///
/// An `ndat` above vem-yx's 10000 (which only the companions' limits let through) is the most
/// values the record may hold, and the record is zero-filled to the power of two at or above
/// its count (so a 41,200-value record under ndat 41200 or more is read whole, N = 65536; N is
/// at most 2^20, as ndat is). At or below 10000 the rule is vem-yx's.
std::vector<double> read_run_record(const RunInput& input, const std::filesystem::path& dir,
                                    std::ostream& spectrum_file);

/// Reads the values of frag `frag` (blank-filled to 5 characters) from `record_file` and returns
/// them zero-filled to a power of two (>= 2) not above `capacity` (the /dainf/ value `ndat`,
/// 2..10000), or with `pad_beyond` to the power of two at or above their count, however far
/// above `capacity` (which still bounds the count). Failures write their line to
/// `spectrum_file` (Acci-yx.frd) and throw common::Stop: no values or no such frag 5555; a
/// value line that cannot be read, or a record too long for `capacity`, 9999. (READDAT)
std::vector<double> read_record(std::istream& record_file, std::string_view frag, int capacity,
                                std::ostream& spectrum_file, bool pad_beyond = false);

/// Opens the record file `path` read-only (it is never created) and reads it as read_record does.
/// A file that cannot be opened or is not a plain file (missing, a folder, a pipe, a device, no
/// permission) is reported as "** Record file cannot be opened: <path> **" with stop code 5555.
std::vector<double> read_record_file(const std::filesystem::path& path, std::string_view frag,
                                     int capacity, std::ostream& spectrum_file);

/// As above for the record file `name` of the input data file, taken against the working
/// directory `dir` when relative; a failure line names the file as written in the input. A
/// record file that is one of the output run files in `dir` is refused with
/// "** Record file is a run file: <name> **" and stop code 5555.
std::vector<double> read_record_file(const std::filesystem::path& dir, const std::string& name,
                                     std::string_view frag, int capacity,
                                     std::ostream& spectrum_file, bool pad_beyond = false);

}  // namespace run
