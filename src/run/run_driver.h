// The run: files opened, input read, analyses, files closed, stop.
#pragma once

#include <filesystem>
#include <ostream>

namespace run {

/// Runs the program with `dir` as its working directory: opens the four run files, reads the
/// input data file and the record, runs the analyses and closes the files. Returns the normal
/// stop code 7777; every other end of the run is thrown as a common::Stop.
int run_program(const std::filesystem::path& dir);

/// Runs the program and reports its end on `console`: the stop's message lines, then its stop
/// text. Returns the process exit status of the stop.
int execute(const std::filesystem::path& dir, std::ostream& console);
/// The same, then writes to `diagnostics` (standard error) the warnings about the input and,
/// after a refusal, the line that says what was looked for and where.
int execute(const std::filesystem::path& dir, std::ostream& console, std::ostream& diagnostics);

}  // namespace run
