// vem-yx-record: a strong-motion database record turned into a record file of vem-yx.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace record {

/// Exit statuses of vem-yx-record.
inline constexpr int kExitDone = 0;
inline constexpr int kExitCannotWrite = 1;  ///< the output file cannot be written
inline constexpr int kExitBadInput = 2;     ///< the input cannot be read or used as asked
inline constexpr int kExitUsage = 64;       ///< the command line is wrong

/// The most values a record file may hold for vem-yx.
inline constexpr std::size_t kMaxRecordValues = 8192;

/// Runs vem-yx-record with the command-line arguments `args` (without the program's name):
/// reads the input record, converts it and writes the record file; the summary line (and the
/// lines to paste into vem-yx.idt) go to `out`, every fault as one line to `err`. Returns
/// the exit status.
int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace record
