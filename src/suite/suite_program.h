// vem-yx-suite: one ground under a suite of records, each in its own run folder, run on a
// pool of threads, summarised by the statistics of its response spectral ratios.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "suite/suite_files.h"

namespace suite {

/// The status of a suite whose summary is written while some runs stopped or did not run.
inline constexpr int kExitRunsStopped = common::kExitInternal;

/// Writes `base`/vem-yx-suite/ afresh for the list `list_path` and the input `base`/vem-yx.idt:
/// a run folder per motion, the plan motions.csv and the script run-folder.sh. A former suite
/// folder (one holding motions.csv) is replaced whole once the new one is complete, so a
/// failure leaves it as it was. Refuses (common::Refusal).
std::vector<PlannedRun> prepare_suite(const std::filesystem::path& base,
                                      const std::filesystem::path& list_path);

/// Runs the run folder `folder` in-process: vem-yx (unless the ground is beyond it, see
/// run::beyond_vem_yx), then vem-yx-motion, then vem-yx-eql when the input asks for it. A program
/// that does not end normally leaves message.txt and ends the run. The folder's lock is vem-yx's
/// while it runs, then held for the companions. Returns the exit status of the last program run;
/// whatever a program throws is told in message.txt as an internal error. Refuses (common::Refusal,
/// kExitFileFault) only when message.txt cannot be written.
int run_folder(const std::filesystem::path& folder);

/// Runs the folders of `plan` in `suite_dir` on `jobs` threads; says on `out`, as each run
/// ends, how it ended. Every run is run; then the first run (in the plan's order) whose end
/// could not be kept in its folder is refused with its fault (kExitFileFault; kExitInternal for
/// anything else a worker met), as the runs' folders no longer tell how they ended.
void run_folders(const std::filesystem::path& suite_dir, const std::vector<PlannedRun>& plan,
                 int jobs, std::ostream& out);

/// Reads the run folders of the suite folder `suite_dir` and writes runs.csv and spectra.csv
/// there. Returns common::kExitDone when every run ended normally, else kExitRunsStopped. Refuses
/// (common::Refusal).
int collect_suite(const std::filesystem::path& suite_dir, std::ostream& out);

/// The whole command line of vem-yx-suite (without the program name). Returns the exit status.
int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace suite
