// vem-yx-motion: the motions in the ground of a run, its response spectra and profile of peaks.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace motion {

inline constexpr const char* kMotionFolderName = "vem-yx-motion";

/// Exit statuses of vem-yx-motion: those of vem-yx-plot, and vem-yx's for "no record data" and
/// for a file that cannot be written.
inline constexpr int kExitDone = 0;
inline constexpr int kExitBadRun = 1;     ///< the input, the record or an output cannot be used
inline constexpr int kExitNoData = 3;     ///< no record data: no record named, or it has no values
inline constexpr int kExitFileFault = 5;  ///< a file of the folder cannot be written
inline constexpr int kExitUsage = 64;     ///< the command line is wrong

/// The whole program: `args` is its command line without the program name (a run folder,
/// --acc-unit F, --periods FILE, --damping LIST, --help). Reads the folder's vem-yx.idt and its
/// record, writes the folder vem-yx-motion/ in it, tells on `out` what it wrote and on `err` why
/// it could not. Returns the exit status. Safe to call from several threads at once.
int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace motion
