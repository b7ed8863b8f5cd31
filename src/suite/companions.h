// The companions that run in every run folder after vem-yx, called in-process.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace suite {

inline constexpr const char* kMotionProgram = "vem-yx-motion";
inline constexpr const char* kMotionFolder = "vem-yx-motion";
inline constexpr const char* kEqlProgram = "vem-yx-eql";
inline constexpr const char* kEqlFolder = "vem-yx-eql";

/// True when the input data file `input` has an equivalent-linear section (a line whose
/// columns 1-7 are "/eqlin/"), so its runs go on to vem-yx-eql.
bool has_eqlin_section(const std::string& input);

/// Runs vem-yx-motion on the run folder `dir`, as its command line
/// "vem-yx-motion DIR --threads 1" would.
/// Returns its exit status.
int run_motion(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

/// Runs vem-yx-eql on the run folder `dir`, as "vem-yx-eql DIR" would. Returns its exit status.
int run_eql(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

}  // namespace suite
