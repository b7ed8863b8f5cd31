// The companions that run in every run folder after vem-yx, called in-process.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace suite {

inline constexpr const char* kMotionProgram = "vem-yx-motion";
inline constexpr const char* kEqlProgram = "vem-yx-eql";
inline constexpr const char* kRvtProgram = "vem-yx-rvt";

/// True when the input data file `input` has an equivalent-linear section (a line whose
/// columns 1-7 are "/eqlin/"), so its runs go on to vem-yx-eql.
bool has_eqlin_section(const std::string& input);

/// The motions of the run folder `dir` on one thread (the suite already keeps one run going
/// per core), written into its vem-yx-motion/ as vem-yx-motion writes them: what it says goes
/// to `out`, why it stopped to `err`. Returns its exit status.
int run_motion(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

/// The strain-compatible ground of the run folder `dir`, as vem-yx-eql makes it. Returns its
/// exit status.
int run_eql(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

/// The RVT run of the run folder `dir`, as vem-yx-rvt makes it there from the /rvtin/ section
/// of its vem-yx.idt (vem-yx-rvt/, with the iteration by RVT when the input has /eqlin/).
/// Returns its exit status.
int run_rvt(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

}  // namespace suite
