// vem-yx-plot: the plots and the report of a finished run, drawn from its files.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "plot/plot_folder.h"
#include "run/load_run.h"

namespace plot {

/// The plots and the report page of `run`, drawn from its run files vem-yx.odt, Acci-yx.frd and
/// Ampo-yx.frd, and from vem-yx-motion/ and the iterations of vem-yx-eql when they are beside
/// them. Run files that cannot be used or no longer belong to vem-yx.idt as it stands (a value
/// changed, an input file saved after them) are refused (common::Refusal, kExitBadInput;
/// kExitFileFault for a file that is there but cannot be read).
Report describe_run(const run::LoadedRun& run);

/// vem-yx-plot on the run folder `run_dir`: reads it, describes it and writes `run_dir`/
/// vem-yx-plots/. Tells where the report is on `out`, and why vem-yx-motion/ is left out of it
/// on `err`; refuses with common::Refusal.
void make_plots(const std::filesystem::path& run_dir, std::ostream& out, std::ostream& err);

/// The whole program: `args` is its command line without the program's name ([RUN_DIRECTORY],
/// --help, --version); a suite folder is drawn as a suite. Returns the exit status; a refusal
/// is thrown as common::Refusal.
int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace plot
