#include "suite/suite_program.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include "common/companion_cli.h"
#include "common/companion_files.h"
#include "common/folder_writer.h"
#include "common/run_files.h"
#include "randomize/randomize_input.h"
#include "randomize/realizations_file.h"
#include "run/input_data.h"
#include "run/load_run.h"
#include "run/run_driver.h"
#include "rvt/rvt_program.h"
#include "suite/companions.h"
#include "suite/motion_list.h"
#include "suite/run_folder.h"
#include "suite/study.h"
#include "suite/study_statistics.h"

namespace suite {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFooter = R"(
LIST holds one motion per line, "record-file frag [scale]": the record file (relative to the
list's folder), its frag name and a factor on its values (default 1); blank lines and lines
starting with # are skipped. A line may instead give an input of vem-yx-rvt, run by random
vibration theory in place of the record's programs:
  rvt:source M,R [NAME] [--OPTION VALUE]...    a point source, M at R km
  rvt:fas FILE D [NAME] [--OPTION VALUE]...    a FAS file (frequency_hz,fas), duration D s
  rvt:target FILE D [NAME] [--OPTION VALUE]... a target spectrum (period_s,psa), duration D s
NAME (1 to 5 characters, default rvt) names its folder NN-NAME; the options are vem-yx-rvt's
--duration (rvt:source), --stress, --kappa, --region, --magnitude, --distance,
--peak-calculator, --acc-unit, --input-layer, --input-type and --complex-modulus; they go
into the /rvtin/ section of the folder's vem-yx.idt, which reads no record (ifrag 0). Its
statistics are read from vem-yx-rvt/ like the others' from vem-yx-motion/. For each motion vem-yx-suite writes vem-yx-suite/NN-<frag>/ with a
copy of vem-yx.idt naming the record, copied beside it and scaled, and runs there vem-yx,
vem-yx-motion and, when the input has an /eqlin/ section, vem-yx-eql (a ground beyond vem-yx,
of more than 20 layers or ndat above 10000, goes to the companions alone, without vem-yx's run
files). Then it writes in vem-yx-suite/:
  runs.csv      one row per motion: its folder, record, frag, scale, exit status, the peak
                accelerations of input and surface, and (equivalent-linear) whether it converged;
                a run that stopped leaves its console lines in message.txt of its folder
  spectra.csv   per period, over the runs that ended normally: mean and median of the
                surface-to-input ratio of the 5 % response spectra, the sample standard
                deviation of its natural log, the median input and surface spectra, the count
  motions.csv   the plan of the runs, which --collect reads
  folders.txt   the run folders, one a line, as the recipes for many machines read them
  run-folder.sh runs one folder with the programs: "sh run-folder.sh FOLDER" (VEMYX_BIN names
                the folder of the programs, else they are taken from PATH)
With randomized grounds (a /rndin/ section of vem-yx.idt, or the options above, which override
its items) every realization k runs every motion in vem-yx-suite/rNNN/NN-<frag>/, and the suite
also writes realizations.csv (the grounds), profile_stats.csv (median and log standard
deviation of Vs, peak acceleration and strain on a grid of depths) and amplification.csv (the
median surface-to-input Fourier amplitude ratio); runs.csv gains a realization column.
--prepare and --collect split this for folders run elsewhere. The files are the same whatever
the number of jobs.

Exit status: 0 every run ended normally; 1 the summary is written but some runs stopped or did
not run (or an internal error); 2 the list, the input or a suite file cannot be used (the
message says which and where); 5 a file cannot be read or written; 64 a wrong command line.)";

constexpr const char* kRunScriptText = R"(#!/bin/sh
# Runs one folder of a vem-yx suite where it lies, as vem-yx-suite does: vem-yx, then
# vem-yx-motion, then vem-yx-eql when the input has an /eqlin/ section; an RVT line's folder
# (its input reads no record, ifrag 0) runs vem-yx-rvt alone, on the /rvtin/ of its input. A program that does not
# end normally leaves its console lines in message.txt and ends the folder's run; then
# "vem-yx-suite --collect" reads the folder. The programs are taken from the folder VEMYX_BIN
# when it is set, else from PATH.
# usage: sh run-folder.sh FOLDER
cd "$1" || exit 1
rm -f message.txt
bin=${VEMYX_BIN:+$VEMYX_BIN/}
step() {
  program=$1
  shift
  "$bin$program" "$@" > console.txt 2>&1
  status=$?
  if [ "$status" -ne 0 ]; then
    { echo "$program ended with exit status $status:"; cat console.txt; } > message.txt
  fi
  rm -f console.txt
  [ "$status" -eq 0 ] || exit "$status"
}
ifrag=$(awk '/^\/file_f/ { getline; while ((getline) > 0) { sub(/\r$/, ""); gsub(/,/, " "); if (NF) { print $1; exit } } }' vem-yx.idt)
if [ "$ifrag" = 0 ]; then step vem-yx-rvt; exit 0; fi
@VEMYX@
# One thread for the motions: GNU parallel already keeps one folder going per core.
step vem-yx-motion --threads 1
if grep -q '^/eqlin/' vem-yx.idt; then step vem-yx-eql; fi
exit 0
)";

fs::path against(const fs::path& base, const fs::path& path) {
  return path.is_absolute() ? path : base / path;
}

// A former suite folder is replaced whole; one the suite did not make is left alone.
// A link in the suite folder's place is never followed, whichever way the suite is run.
void refuse_unless_folder(const fs::path& suite_dir) {
  std::error_code ec;
  const auto status = fs::symlink_status(suite_dir, ec);
  if (fs::exists(status) && !fs::is_directory(status))
    common::refuse(common::kExitFileFault,
                   "cannot use " + suite_dir.string() +
                       ": it is not a folder (a link or a file is never followed): move it away");
}

void check_former_suite(const fs::path& suite_dir) {
  std::error_code ec;
  refuse_unless_folder(suite_dir);
  if (!fs::exists(fs::symlink_status(suite_dir, ec))) return;
  if (fs::is_empty(suite_dir, ec)) return;
  if (!fs::exists(suite_dir / common::kPlanFile, ec)) {
    unusable(suite_dir.string() + ": holds files but no " + common::kPlanFile +
             "; it was not made by vem-yx-suite and is left as it is");
  }
}

// Prepares the suite in a new folder, `suite`, that replaces the former one only when
// committed: a suite that stops before then leaves the former results whole.
/// run-folder.sh: vem-yx first, unless the ground is beyond it (`beyond` says why).
std::string run_script(const std::string& beyond) {
  std::string text = kRunScriptText;
  const std::string step = beyond.empty()
                               ? std::string("step vem-yx")
                               : "# vem-yx is not run: " + beyond + "; its run files are not made";
  text.replace(text.find("@VEMYX@"), 7, step);
  return text;
}

/// The console line of a suite whose ground is beyond vem-yx, told once for all its runs.
/// The reason of a study whose grounds are some within vem-yx, some beyond it.
constexpr std::string_view kSomeBeyond = "some realizations' grounds have more than 20 layers";
static_assert(common::kLayerCapacity == 20, "kSomeBeyond names vem-yx's layers");

std::string beyond_line(const std::string& beyond) {
  const std::string where = beyond == kSomeBeyond
                                ? "vem-yx is not run in their folders, which hold no "
                                : "vem-yx is not run, the run folders hold no ";
  return std::string("vem-yx-suite: ") + beyond + ": " + where + "vem-yx run files (" +
         common::kEchoFileName + ", " + common::kSpectrumFileName + ", " +
         common::kResponseFileName + ")\n";
}

/// How the study's grounds stand to vem-yx: every one within it, every one beyond it, or some.
struct StudyBeyond {
  std::string all;  ///< why, when every ground is beyond vem-yx
  bool some = false;
};

std::string study_script(const StudyBeyond& beyond) {
  if (!beyond.all.empty() || !beyond.some) return run_script(beyond.all);
  std::string text = kRunScriptText;
  // The realizations differ in their number of layers: the folder's own /lyinf/ (nlay on the
  // second line after the key, as the suite writes it) says whether vem-yx takes it.
  const std::string step =
      std::string("nlay=$(awk '/^\\/lyinf\\//{getline; getline; print $1; exit}' ") +
      common::kInputFileName + ")\n" + "if [ \"$nlay\" -le " +
      std::to_string(common::kLayerCapacity) +
      " ]; then step vem-yx; fi  # a ground beyond vem-yx goes to the companions";
  text.replace(text.find("@VEMYX@"), 7, step);
  return text;
}

/// The folders of a suite as the recipes read them, relative to the suite's base folder.
std::string folder_list(const std::vector<PlannedRun>& plan) {
  std::string text;
  for (const PlannedRun& run : plan)
    text += std::string(common::kSuiteFolder) + '/' + run.folder + '\n';
  return text;
}

/// The run folder of a record's line or of an RVT line, its file taken relative to `list_dir`.
void prepare_any_folder(const fs::path& folder, const std::string& input, const fs::path& list_dir,
                        const Motion& motion) {
  if (motion.rvt())
    prepare_rvt_folder(folder, input, against(list_dir, motion.rvt_file), motion);
  else
    prepare_run_folder(folder, input, against(list_dir, motion.record), motion);
}

/// Prepares the realizations first..last of `study`, every one under every motion, in the new
/// suite folder `work`.
std::vector<PlannedRun> prepare_study(const fs::path& base, const fs::path& list_dir,
                                      const std::vector<Motion>& motions,
                                      const randomize::Study& study, const fs::path& work,
                                      StudyBeyond& beyond) {
  const run::LoadedRun input = run::load_input(base);
  std::vector<randomize::Realization> realizations =
      randomize::draw_realizations(input.input.layers, study.plan, study.first, study.last);
  std::vector<PlannedRun> plan;
  bool within = false;
  for (const randomize::Realization& realization : realizations) {
    const std::string text = realization_input(input, realization, study.plan.curves);
    const std::string reason = run::beyond_vem_yx(text);
    if (reason.empty())
      within = true;
    else if (beyond.all.empty())
      beyond.all = reason;
    const std::string name = realization_folder_name(realization.number, study.plan.realizations);
    std::error_code ec;
    fs::create_directory(work / name, ec);
    if (ec)
      common::refuse(common::kExitFileFault,
                     "cannot make " + (work / name).string() + ": " + ec.message());
    for (std::size_t i = 0; i < motions.size(); ++i) {
      PlannedRun run{name + '/' + run_folder_name(i, motions.size(), motions[i].frag), motions[i],
                     realization.number};
      prepare_any_folder(work / run.folder, text, list_dir, run.motion);
      plan.push_back(run);
    }
  }
  if (within && !beyond.all.empty()) {
    beyond.all.clear();
    beyond.some = true;
  }
  write_new_suite_file(work / common::kRealizationsFile,
                       randomize::realizations_csv(realizations, input.split));
  return plan;
}

std::vector<PlannedRun> prepare_new_suite(const fs::path& base, const fs::path& list_path,
                                          const randomize::RandomizeOptions& options,
                                          std::optional<common::FolderWriter>& suite,
                                          std::string& beyond) {
  const auto motions = read_motion_list_file(list_path);
  const fs::path input_path = base / common::kInputFileName;
  // The loader's bound: every run of the suite reads this input again through it.
  const std::string input =
      common::read_text_file(input_path, common::kInputFileName, std::size_t{64} << 20);
  try {
    input_for_motion(input, "record.acc", motions.front().frag);  // the input's faults first
  } catch (const common::Refusal& error) {
    unusable(input_path.string() + ": " + error.what());
  }

  const fs::path suite_dir = base / common::kSuiteFolder;
  const fs::path list_dir = list_path.parent_path();
  // The former folder goes when the new one takes its place: a record or the list in it would
  // be read, then removed.
  if (common::lies_in(list_path, suite_dir))
    unusable("the list " + common::quoted(list_path.string()) + " lies in " + common::kSuiteFolder +
             "/, which this suite replaces: move it out of the folder");
  for (const Motion& motion : motions)
    if (const std::string& file = motion.rvt() ? motion.rvt_file : motion.record;
        !file.empty() && common::lies_in(against(list_dir, file), suite_dir))
      unusable("the " + std::string(motion.rvt() ? "RVT input" : "record") + " file " +
               common::quoted(file) + " lies in " + common::kSuiteFolder +
               "/, which this suite replaces: move it out of the folder");
  // An RVT line's file is read as its run would read it (16 MiB at most), so that a bad one
  // stops the suite before anything runs, named as the list writes it: a run's message would
  // name it by its path in the suite's new folder.
  for (const Motion& motion : motions) {
    if (!motion.rvt() || motion.rvt_file.empty()) continue;
    const std::string where = list_path.string() + ":" + std::to_string(motion.line) + ": ";
    std::error_code ec;
    if (!fs::is_regular_file(against(list_dir, motion.rvt_file), ec))
      unusable(where + "the file " + common::quoted(motion.rvt_file) +
               " cannot be read (a plain file is wanted)");
    if (const std::string why =
            rvt::input_file_refusal(against(list_dir, motion.rvt_file).string(), motion.rvt_file,
                                    motion.rvt_items.front().first == "target");
        !why.empty())
      unusable(where + why);
  }
  // An RVT run's input reads no record, which vem-yx's reader takes only with an ndat that is
  // a power of two: told here once, rather than by every RVT run.
  if (const auto first_rvt = std::find_if(motions.begin(), motions.end(),
                                          [](const Motion& motion) { return motion.rvt(); });
      first_rvt != motions.end()) {
    std::istringstream rvt_input(input_for_rvt(input, *first_rvt));
    std::ostringstream echo;
    try {
      run::read_input_data(rvt_input, echo, run::companion_limits());
    } catch (const common::Stop& stop) {
      unusable(
          list_path.string() + ":" + std::to_string(first_rvt->line) +
          ": an RVT line's run reads no record: " +
          common::refusal_of(stop, std::string(common::kInputFileName) + " cannot then be used")
              .what());
    }
  }
  // /rndin/ or the options ask for randomized grounds; without either the suite is as ever.
  const std::optional<randomize::Study> study = randomize::resolve_study(
      randomize::read_randomize_section(input, run::InputSections(input)), options);
  // A study's motion enters at the top of the half-space: its grounds have other layers.
  for (const Motion& motion : motions)
    if (study && std::any_of(motion.rvt_items.begin(), motion.rvt_items.end(),
                             [](const auto& item) { return item.first == "input-layer"; }))
      unusable(list_path.string() + ":" + std::to_string(motion.line) +
               ": --input-layer is not taken in a study of randomized grounds, whose layers "
               "differ from the input's");
  check_former_suite(suite_dir);
  suite.emplace(suite_dir, suite_dir);
  const fs::path work = suite->path();

  if (study) {
    StudyBeyond study_beyond;
    std::vector<PlannedRun> plan =
        prepare_study(base, list_dir, motions, *study, work, study_beyond);
    std::ostringstream text;
    write_plan(text, plan);
    write_new_suite_file(work / common::kPlanFile, text.str());
    write_new_suite_file(work / common::kFolderListFile, folder_list(plan));
    write_new_suite_file(work / common::kRunScript, study_script(study_beyond));
    beyond = study_beyond.all;
    if (study_beyond.some) beyond = kSomeBeyond;
    return plan;
  }

  std::vector<PlannedRun> plan;
  for (std::size_t i = 0; i < motions.size(); ++i) {
    PlannedRun run{run_folder_name(i, motions.size(), motions[i].frag), motions[i]};
    prepare_any_folder(work / run.folder, input, list_dir, run.motion);
    plan.push_back(run);
  }
  std::ostringstream text;
  write_plan(text, plan);
  write_new_suite_file(work / common::kPlanFile, text.str());
  write_new_suite_file(work / common::kFolderListFile, folder_list(plan));
  // Every run folder has this ground and ndat: only the record and its frag differ.
  beyond = run::beyond_vem_yx(input);
  write_new_suite_file(work / common::kRunScript, run_script(beyond));
  return plan;
}

}  // namespace

std::vector<PlannedRun> prepare_suite(const std::filesystem::path& base,
                                      const std::filesystem::path& list_path) {
  std::optional<common::FolderWriter> suite;
  std::string beyond;
  std::vector<PlannedRun> plan =
      prepare_new_suite(base, list_path, randomize::RandomizeOptions{}, suite, beyond);
  suite->commit();
  return plan;
}

int run_folder(const std::filesystem::path& folder) {
  std::string program = "vem-yx";
  int status = 0;
  std::string console_text;
  // Whatever ends a program is caught here, so that the message below tells it; only the
  // message itself failing to be written leaves this function (as a Refusal).
  try {
    std::error_code ec;
    fs::remove(folder / common::kMessageFile, ec);
    // A ground beyond vem-yx's limits goes to the companions alone.
    std::string input;
    read_whole_file(folder / common::kInputFileName, input);
    if (is_rvt_input(input)) {
      // An RVT line's run is vem-yx-rvt's alone: it locks the folder itself.
      program = kRvtProgram;
      std::ostringstream console;
      status = run_rvt(folder, console, console);
      console_text = console.str();
    } else if (run::beyond_vem_yx(input).empty()) {
      std::ostringstream console;
      status = run::execute(folder, console);
      console_text = console.str();
    }
    if (status == 0 && program != kRvtProgram) {
      // vem-yx has let the folder go (it locks it itself); the companions' steps hold it until
      // they end, so that no other program mixes its files with theirs.
      program = kMotionProgram;
      common::FolderLock lock;
      try {
        lock = common::lock_companion_folder(folder);
      } catch (const common::Refusal& refusal) {
        status = refusal.status;
        console_text = refusal.what();
      }
      if (status == 0) {
        std::ostringstream motion_console;
        status = run_motion(folder, motion_console, motion_console);
        console_text = motion_console.str();
        if (status == 0 && has_eqlin_section(input)) {
          program = kEqlProgram;
          std::ostringstream eql_console;
          status = run_eql(folder, eql_console, eql_console);
          console_text = eql_console.str();
        }
      }
    }
  } catch (const std::bad_alloc&) {
    status = common::kExitInternal;
    console_text = "internal error: out of memory";
  } catch (const std::exception& error) {
    status = common::kExitInternal;
    console_text = std::string("internal error: ") + error.what();
  } catch (...) {
    status = common::kExitInternal;
    console_text = "internal error";
  }
  if (status != 0)
    write_whole_file(folder / common::kMessageFile, message_text(program, status, console_text));
  return status;
}

void run_folders(const std::filesystem::path& suite_dir, const std::vector<PlannedRun>& plan,
                 int jobs, std::ostream& out) {
  std::atomic<std::size_t> next{0};
  std::mutex console;
  // A run whose end cannot be told in its folder (its message.txt not written) would be read
  // back as one that ended normally or did not run: the first such fault in the plan's order
  // ends the suite once every run is done, whatever the number of jobs.
  std::vector<std::optional<common::Refusal>> faults(plan.size());
  const auto worker = [&] {
    for (std::size_t i = next++; i < plan.size(); i = next++) {
      std::string line;
      try {
        const int status = run_folder(suite_dir / plan[i].folder);
        std::string message;
        if (status != 0) {
          read_whole_file(suite_dir / plan[i].folder / common::kMessageFile, message);
          message = message.substr(0, message.find(':'));
        }
        line = status == 0 ? "ended normally" : message + ", see " + common::kMessageFile;
      } catch (const common::Refusal& refusal) {
        faults[i] = refusal;
      } catch (const std::bad_alloc&) {
        faults[i] = common::Refusal(common::kExitInternal, "internal error: out of memory");
      } catch (const std::exception& error) {
        faults[i] =
            common::Refusal(common::kExitInternal, std::string("internal error: ") + error.what());
      } catch (...) {
        faults[i] = common::Refusal(common::kExitInternal, "internal error");
      }
      if (faults[i]) line = "its end cannot be kept: " + common::console_text(faults[i]->what());
      const std::lock_guard lock(console);
      out << plan[i].folder << ": " << line << '\n';
      out.flush();
    }
  };
  const std::size_t threads =
      std::min<std::size_t>(plan.size(), static_cast<std::size_t>(std::max(jobs, 1)));
  std::vector<std::thread> pool;
  pool.reserve(threads);
  try {
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
  } catch (const std::system_error&) {
    // Fewer threads than asked: the runs are shared among those that started.
  }
  worker();
  for (auto& thread : pool) thread.join();
  for (const auto& fault : faults)
    if (fault) throw *fault;
}

int collect_suite(const std::filesystem::path& suite_dir, std::ostream& out) {
  std::string plan_text;
  const fs::path plan_path = suite_dir / common::kPlanFile;
  if (!read_whole_file(plan_path, plan_text)) {
    unusable(plan_path.string() + ": cannot be read (make the suite with --prepare first)");
  }
  std::istringstream plan_in(plan_text);
  const auto plan = read_plan(plan_in, plan_path.string());

  std::vector<RunResult> results;
  std::vector<RunKind> kinds;
  int normal = 0;
  std::vector<std::string> others;
  for (const auto& run : plan) {
    const fs::path folder = suite_dir / run.folder;
    std::string input;
    if (!read_whole_file(folder / common::kInputFileName, input)) {
      unusable((folder / common::kInputFileName).string() + ": cannot be read");
    }
    kinds.push_back({has_eqlin_section(input), run.motion.rvt()});
    results.push_back(read_run_result(folder, kinds.back()));
    const auto& status = results.back().exit_status;
    if (results.back().used()) {
      ++normal;
    } else if (status == 0) {
      others.push_back(run.folder + " (a motion of zeros: no spectral ratio)");
    } else {
      others.push_back(run.folder +
                       (status ? " (exit status " + std::to_string(*status) + ")" : " (not run)"));
    }
  }
  std::ostringstream runs;
  write_runs(runs, plan, results);
  std::ostringstream spectra;
  const int used = write_spectra(spectra, plan, results);
  const bool study = std::any_of(plan.begin(), plan.end(),
                                 [](const PlannedRun& run) { return run.realization > 0; });
  std::string profile_stats;
  std::string amplification;
  if (study) {
    profile_stats = profile_stats_csv(suite_dir, plan, results, kinds);
    amplification = amplification_csv(suite_dir, plan, results, kinds);
  }
  write_whole_file(suite_dir / common::kRunsFile, runs.str());
  write_whole_file(suite_dir / common::kSuiteSpectraFile, spectra.str());
  if (study) {
    write_whole_file(suite_dir / common::kProfileStatsFile, profile_stats);
    write_whole_file(suite_dir / common::kAmplificationFile, amplification);
  }

  out << "vem-yx-suite: " << plan.size() << " runs, " << normal << " ended normally";
  if (!others.empty()) {
    out << "; not used:";
    for (const auto& other : others) out << ' ' << other;
  }
  out << '\n';
  out << "wrote " << (fs::path(common::kSuiteFolder) / common::kRunsFile).string() << '\n';
  out << "wrote " << (fs::path(common::kSuiteFolder) / common::kSuiteSpectraFile).string()
      << " (statistics over " << used << " run" << (used == 1 ? "" : "s") << ")\n";
  if (study) {
    out << "wrote " << (fs::path(common::kSuiteFolder) / common::kProfileStatsFile).string()
        << '\n';
    out << "wrote " << (fs::path(common::kSuiteFolder) / common::kAmplificationFile).string()
        << '\n';
  }
  return others.empty() ? common::kExitDone : kExitRunsStopped;
}

int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Runs one ground under a suite of records, in parallel, and summarises their "
      "response spectral ratios.",
      "vem-yx-suite"};
  app.footer(kFooter);
  std::string list;
  std::string directory = ".";
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  bool prepare = false;
  bool collect = false;
  app.add_option("LIST", list, "the list of motions");
  app.add_option("-C", directory, "run in DIR (which holds vem-yx.idt) instead of here")
      ->option_text("DIR");
  app.add_option("-j,--jobs", jobs, "runs at once (default: one per core)")
      ->check(common::number_check("a whole number from 1 to 4096", 1, 4096, false, true));
  auto* prepare_flag = app.add_flag("--prepare", prepare, "write the run folders, run nothing");
  app.add_flag("--collect", collect, "summarise run folders that were run elsewhere")
      ->excludes(prepare_flag);
  randomize::RandomizeOptions randomize_options;
  randomize::add_randomize_options(app, randomize_options);
  return common::told_refusal("vem-yx-suite", err, [&] {
    if (!common::parse_command_line(app, args, out)) return common::kExitDone;
    if (collect && !list.empty())
      common::refuse(common::kExitUsage, "--collect takes no LIST; see vem-yx-suite --help");
    if (!collect && list.empty())
      common::refuse(common::kExitUsage, "LIST is required; see vem-yx-suite --help");
    const fs::path base = directory;
    const fs::path suite_dir = base / common::kSuiteFolder;
    // The suite's folder and vem-yx.idt beside it are the suite's until it ends.
    const common::FolderLock lock = common::lock_companion_folder(base);
    if (collect) {
      refuse_unless_folder(suite_dir);
      return collect_suite(suite_dir, out);
    }
    std::optional<common::FolderWriter> suite;
    std::string beyond;
    const auto plan =
        prepare_new_suite(base, against(base, list), randomize_options, suite, beyond);
    if (!beyond.empty()) out << beyond_line(beyond);
    if (prepare) {
      suite->commit();
      out << "vem-yx-suite: prepared " << plan.size() << " run folders in " << common::kSuiteFolder
          << "/; run each (for instance: sh " << common::kSuiteFolder << '/' << common::kRunScript
          << " FOLDER), then vem-yx-suite --collect\n";
      return common::kExitDone;
    }
    // Run and summarised in the new folder, which replaces the former one once complete.
    run_folders(suite->path(), plan, jobs, out);
    const int status = collect_suite(suite->path(), out);
    suite->commit();
    return status;
  });
}

}  // namespace suite
