#include "suite/companions.h"

#include "common/exit_status.h"
#include "common/stop.h"
#include "eql/eql_program.h"
#include "motion/motion_program.h"
#include "run/load_run.h"
#include "rvt/rvt_program.h"

namespace suite {

bool has_eqlin_section(const std::string& input) {
  return run::InputSections(input).has(run::kEqlSection);
}

int run_motion(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  return common::told_refusal(kMotionProgram, err, [&] {
    motion::MotionOptions options;
    options.threads = 1;
    out << motion::write_motion_folder(dir, motion::analyse(run::load_run(dir), options));
    return common::kExitDone;
  });
}

int run_eql(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  return common::told_refusal(kEqlProgram, err, [&] {
    const run::LoadedRun run = run::load_run(dir);
    // One thread for the motions, as for the linear ones.
    const eql::EqlReport report =
        eql::write_eql_folder(dir, run, eql::analyse(run, eql::EqlOptions{}), 1);
    out << report.out;
    err << report.err;
    return report.status;
  });
}

int run_rvt(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  // The folder as the program's one argument: the program locks and loads it itself.
  return rvt::run_program({dir.string()}, out, err);
}

}  // namespace suite
