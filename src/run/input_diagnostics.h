// Help for the user on standard error, apart from the run: warnings about input that a run
// accepts but that is probably not meant as written, and after a refusal a line that says what
// was looked for and where. Nothing here changes a run file, the console line or the exit
// status; every finding comes back as a value.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "run/input_data.h"

namespace run {

/// Warnings about the input data file `input_text` (vem-yx.idt, whole) and, when it names one,
/// its record file (found against `dir`), one line each naming the file, the line or value
/// and the likely fix. `input` holds the values the reader took from it. Empty when nothing
/// looks wrong.
std::vector<std::string> input_warnings(std::string_view input_text, const RunInput& input,
                                        const std::filesystem::path& dir);

/// Warnings about the record: value lines after the frag that hold more than one number (only
/// the first is read). `record_name` is the name the input gives, for the message.
std::vector<std::string> record_warnings(std::string_view record_text, std::string_view frag,
                                         std::string_view record_name);

/// The line to show after the console lines of a refusal (`stop_lines`, the stop's message):
/// what the run looked for and where it did not find it, from the input data file
/// `input_text` and, for the record's messages, the record file in `dir`. "" when there is
/// nothing to add.
std::string explain_refusal(std::string_view stop_lines, std::string_view input_text,
                            const std::filesystem::path& dir);

/// The line to show after a refusal of a ground or record beyond vem-yx's limits that the
/// companions take (more than 20 layers, ndat above 10000, a record too long for its ndat):
/// how far the companions go. "" for any other refusal.
std::string companions_limit_note(std::string_view stop_lines);

/// Writes to `diagnostics`, after a run in `dir` that ended with `stop_code` and the console
/// lines `stop_lines`: the warnings about its input, then after a refusal of the input or the
/// record the line that explains it, and after a refusal of a ground or record too large for
/// vem-yx the line that tells the companions' limits. Reads vem-yx.idt and the record again; writes
/// nothing else.
void write_diagnostics(const std::filesystem::path& dir, int stop_code, std::string_view stop_lines,
                       std::ostream& diagnostics);

}  // namespace run
