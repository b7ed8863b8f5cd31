/*
 * Turns a command line and a run folder into a random-vibration analysis and its output folder.
 * The command line is read alone to find the run folder, then again together with the options
 * stored in /rvtin/. A spectrum file, a point source or an inverted target fills the same
 * RvtInput, an /eqlin/ section replaces the ground by its strain-compatible one, and analyse and
 * write_rvt_folder do the rest. Input that cannot be used leaves any depth as a common::Refusal,
 * which option_refusal and input_file_refusal catch and return as text.
 */
#include "rvt/rvt_program.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/companion_cli.h"
#include "common/companion_files.h"
#include "common/exit_status.h"
#include "common/folder_writer.h"
#include "common/ground.h"
#include "common/run_file_reader.h"
#include "common/run_files.h"
#include "common/stop.h"
#include "common/text_input.h"
#include "eql/eql_input.h"
#include "motion/ground_options.h"
#include "motion/motion_input.h"
#include "motion/motion_program.h"
#include "motion/response_spectrum.h"
#include "run/ground_sections.h"
#include "run/load_run.h"
#include "rvt/point_source.h"
#include "rvt/rvt_analysis.h"
#include "rvt/rvt_eql.h"
#include "rvt/target_inversion.h"

namespace rvt {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "vem-yx-rvt";
// The band of a point source: from far below any structure's period to beyond 200 Hz.
constexpr double kSourceLowest = 0.01, kSourceHighest = 200.0;

// For files and values that were read but cannot be used; a wrong command line calls
// common::refuse with kExitUsage instead, so the two give different exit statuses.
[[noreturn]] void refuse(const std::string& text) { common::refuse(common::kExitBadInput, text); }

std::string number(double value) { return common::csv_number(value); }

// A field left empty means the option was not given. run_program needs that difference, because
// some defaults depend on other options: stress and kappa on the region, duration, magnitude and
// distance on the source.
struct ProgramOptions {
  fs::path run_dir = ".";
  std::optional<std::string> fas_file, target_file, source, periods_file;
  std::optional<double> duration, stress, kappa, magnitude, distance, acc_unit;
  std::optional<std::string> region;
  std::string calculator = "V75";
  // The raw text of --damping; parse_options turns it into `damping`, which keeps its single 0.05
  // when this is empty.
  std::string damping_list;
  std::vector<double> damping{0.05};
  motion::GroundOverrides ground;
};

// Splits at the commas and refuses the whole text if one item is no finite number. A comma at the
// very end adds no item, so "0.02,0.05," gives two values. An empty text gives an empty list,
// which parse_options avoids by not calling this then.
std::vector<double> parse_list(const std::string& text, const std::string& option) {
  std::vector<double> values;
  std::stringstream list(text);
  for (std::string item; std::getline(list, item, ',');) {
    double value = 0;
    if (!common::parse_real(item, value) || !std::isfinite(value))
      common::refuse(common::kExitUsage,
                     option + " takes numbers separated by commas, not " + common::quoted(text));
    values.push_back(value);
  }
  return values;
}

// Reads `args` and checks each value by itself. With `complete` it also checks the options against
// each other: one input motion, and a duration where the input has none of its own. Without it a
// single option can be tried alone, or the run folder found before /rvtin/ has been read. An empty
// result means that nothing is left to run, which run_program ends as done.
std::optional<ProgramOptions> parse_options(const std::vector<std::string>& args, std::ostream& out,
                                            bool complete) {
  ProgramOptions o;
  CLI::App app{
      "Response spectra and the profile of peaks of a vem-yx run's ground by random vibration\n"
      "theory, in the folder vem-yx-rvt/. The input motion is a Fourier amplitude spectrum\n"
      "(--fas), a point source (--source) or a target response spectrum (--target).",
      kProgram};
  std::string run_dir = ".";
  app.add_option("RUN_FOLDER", run_dir, "the run folder (default: the working folder)");
  app.add_option("--fas", o.fas_file,
                 "a CSV file frequency_hz,fas: the input's Fourier amplitudes in record units*s "
                 "(log-log between its points, zero outside); needs --duration");
  app.add_option("--source", o.source,
                 "M,R: a point source of moment magnitude M at the hypocentral distance R [km]")
      ->check(CLI::Validator(
          [](std::string& text) {
            // The text is split at its first comma: "6.5,20" gives m = 6.5 and r = 20. The test
            // for npos must come first, since the substr calls rely on a comma being there.
            // run_program splits the text the same way without checking again, so the two must
            // change together.
            const auto comma = text.find(',');
            double m = 0, r = 0;
            return comma != std::string::npos && common::parse_real(text.substr(0, comma), m) &&
                           common::parse_real(text.substr(comma + 1), r) && m >= 2 && m <= 9 &&
                           r >= 1 && r <= 2000
                       ? std::string()
                       : "takes M,R with M in [2, 9] and R in [1 km, 2000 km], not " +
                             common::quoted(text);
          },
          "M,R"));
  app.add_option("--target", o.target_file,
                 "a CSV file period_s,psa: a target response spectrum at the first --damping "
                 "in record units; needs --duration");
  app.add_option("--duration", o.duration, "the ground motion's duration [s] (--fas, --target)")
      ->check(common::number_check("a duration in seconds within (0, 1e4]", 0, 1e4, true));
  app.add_option("--stress", o.stress,
                 "the stress drop [bar] of --source (default 100 for wna, 150 for cena)")
      ->check(common::number_check("a stress drop in bar within (0, 1e4]", 0, 1e4, true));
  app.add_option("--kappa", o.kappa, "kappa [s] of --source (default 0.04 wna, 0.006 cena)")
      ->check(common::number_check("kappa in seconds within [0, 1]", 0, 1));
  app.add_option("--region", o.region, "wna or cena: the source's region and the BT15 table")
      ->check(CLI::IsMember({"wna", "cena"}));
  app.add_option("--magnitude", o.magnitude,
                 "the magnitude for the oscillator duration of BT15 (default: that of --source)")
      ->check(common::number_check("a magnitude within [1, 10]", 1, 10));
  app.add_option("--distance", o.distance,
                 "the point-source distance [km] for BT15 (default: that of --source)")
      ->check(common::number_check("a distance in km within (0, 1e5]", 0, 1e5, true));
  app.add_option("--peak-calculator", o.calculator, "V75 (default), CLH56, BJ84, LP99 or BT15")
      ->check(CLI::IsMember({"V75", "CLH56", "BJ84", "LP99", "BT15"}));
  app.add_option("--damping", o.damping_list,
                 "damping ratios of the response spectra, comma-separated (default 0.05); the "
                 "first is the target's");
  app.add_option("--periods", o.periods_file,
                 "a file with one period in seconds per line (default: 100 periods from 0.01 s "
                 "to 10 s, logarithmically spaced)");
  app.add_option("--acc-unit", o.acc_unit,
                 "the acceleration one record unit stands for, in length units of thickl per "
                 "s^2; overrides /motin/")
      ->check(common::number_check("a number within [1e-12, 1e6]", 1e-12, 1e6));
  motion::add_ground_options(app, o.ground);
  app.footer(
      "Files written in RUN_FOLDER/vem-yx-rvt/:\n"
      "  fas.csv      frequency_hz,fas_input,fas_surface,transfer\n"
      "  spectra.csv  period_s,damping,psa_input,psa_surface,ratio\n"
      "  profile.csv  layer,depth_top,depth_mid,pga_top,max_strain_mid,max_stress_mid,\n"
      "               sublayer,max_rel_disp_top,max_rel_vel_top,max_stress_ratio_mid\n"
      "  summary.csv  quantity,value\n"
      "  iterations.csv  with /eqlin/ in vem-yx.idt: the equivalent-linear iteration by RVT\n"
      "The options may also stand in a section /rvtin/ of vem-yx.idt, one a line without the\n"
      "dashes (\"source 6.5,20\"); the command line overrides them.\n\n"
      "Exit status: 0 done; 2 the input, a spectrum file or a value cannot be used; 5 a file\n"
      "cannot be read or written (the folder is left as it was); 6 the iteration did not\n"
      "converge (every file written); 64 a wrong command line or option value; 1 an internal\n"
      "error.");
  if (!common::parse_command_line(app, args, out)) return std::nullopt;
  o.run_dir = run_dir;
  // This stands before the return for incomplete options, so a bad damping stored in /rvtin/ is
  // refused while its line is being checked.
  if (!o.damping_list.empty()) {
    o.damping = parse_list(o.damping_list, "--damping");
    for (const double d : o.damping)
      if (!(d > 0 && d < 1))
        common::refuse(common::kExitUsage,
                       "--damping takes fractions of critical damping between 0 and 1, not " +
                           common::quoted(o.damping_list));
  }
  if (!complete) return o;
  // None gives 0 and, say, --fas with --source gives 2; both are refused, because each input would
  // fill the same spectrum.
  const int inputs = (o.fas_file ? 1 : 0) + (o.source ? 1 : 0) + (o.target_file ? 1 : 0);
  if (inputs != 1)
    common::refuse(common::kExitUsage,
                   std::string("give one input motion: --fas FILE, --source M,R or --target "
                               "FILE; see ") +
                       kProgram + " --help");
  // A source may go without --duration because its model supplies one.
  if (!o.source && !o.duration)
    common::refuse(common::kExitUsage, std::string("--fas and --target need --duration D; see ") +
                                           kProgram + " --help");
  return o;
}

/// The section of vem-yx.idt that stores options: a header line, then one option a line, its
/// name without the dashes and its value ("source 6.5,20"), up to the next section.
inline constexpr const char* kRvtSection = "/rvtin/";

// A stored name becomes "--name" for parse_options, so each entry must be spelled as the option is
// there. Names outside the list, such as help, are refused before they get that far.
constexpr const char* kStorable[] = {
    "fas",      "source",      "target",     "duration",        "stress",  "kappa",
    "region",   "magnitude",   "distance",   "peak-calculator", "damping", "periods",
    "acc-unit", "input-layer", "input-type", "complex-modulus"};
// These exclude one another, so one of them on the command line displaces whichever the section
// stores, not just the one of the same name.
constexpr const char* kInputOptions[] = {"fas", "source", "target"};

// Looks for both spellings, "--fas FILE" and "--fas=FILE". The equals sign is part of the
// comparison, so a longer option that merely begins with the same letters does not count.
bool given(const std::vector<std::string>& args, const std::string& name) {
  const std::string option = "--" + name;
  return std::any_of(args.begin(), args.end(), [&](const std::string& arg) {
    return arg == option || arg.starts_with(option + "=");
  });
}

/// The command line with the options of /rvtin/ that it does not give put before it: an option
/// of the command line overrides the section's, and an input motion on the command line
/// overrides the section's input (with its duration). A line of the section that names no
/// option, or whose value the option refuses, is refused (2) with the line named.
std::vector<std::string> with_stored_options(const run::LoadedRun& run,
                                             const std::vector<std::string>& args) {
  const std::optional<std::string_view> body = run.section(kRvtSection);
  if (!body) return args;
  const std::size_t key_line = *run.sections.key_line(kRvtSection);
  bool command_line_input = false;
  for (const char* name : kInputOptions)
    command_line_input = command_line_input || given(args, name);
  std::vector<std::string> stored;
  std::istringstream lines{std::string(*body)};
  std::string line;
  std::getline(lines, line);  // the header line
  // The number is for messages. With key_line counted from 0, the key stands on line key_line + 1,
  // the header on the next and the first option on key_line + 3: a key_line of 10 gives 13. Blank
  // lines are counted too, because the increment belongs to the loop and is reached by `continue`.
  for (std::size_t number = key_line + 3; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("/")) break;
    std::istringstream fields(line);
    std::string name, value, extra;
    if (!(fields >> name)) continue;
    const std::string where = std::string(kRvtSection) + " of " + common::kInputFileName +
                              ", line " + std::to_string(number) + ": ";
    if (std::find_if(std::begin(kStorable), std::end(kStorable),
                     [&](const char* known) { return name == known; }) == std::end(kStorable))
      refuse(where + common::quoted(name) + " is no option of " + kProgram +
             " that the section may hold");
    // Fields are split at blanks, so "source 6.5,20" is a name and one value, while "source 6.5,
    // 20" has a third field and is refused. A path with a blank in it is refused for the same
    // reason.
    if (!(fields >> value) || (fields >> extra))
      refuse(where + "give the option's name and one value, as \"" + name + " VALUE\"");
    // The option is tried alone and as incomplete, or a line such as "duration 20" would be
    // refused for lacking its input motion. The refusal is thrown anew with the line's place in
    // front, as bad input rather than wrong usage, and without the "; see" hint that concerns the
    // command line.
    try {
      std::ostringstream ignored;
      parse_options({"--" + name, value}, ignored, false);
    } catch (const common::Refusal& refusal) {
      std::string why = refusal.what();
      why = why.substr(0, why.find("; see "));
      refuse(where + why);
    }
    const bool input =
        std::find_if(std::begin(kInputOptions), std::end(kInputOptions),
                     [&](const char* known) { return name == known; }) != std::end(kInputOptions);
    // Reached after the checks, so a line that the command line overrides must still be valid.
    // With --source given, a stored fas and duration are both dropped, as that duration belonged
    // to the other input; a stored damping or periods line stays.
    if (given(args, name) || (input && command_line_input) ||
        (name == "duration" && command_line_input))
      continue;
    // A file the section names lies beside vem-yx.idt unless its path says otherwise.
    if ((name == "fas" || name == "target" || name == "periods") && fs::path(value).is_relative())
      value = (run.dir / value).string();
    stored.push_back("--" + name);
    stored.push_back(value);
  }
  // The arguments follow unchanged, the run folder among them. Overriding comes from the lines
  // skipped above and not from this order.
  stored.insert(stored.end(), args.begin(), args.end());
  return stored;
}

/// The rows of a two-column input spectrum, each value positive or (for amplitudes) zero, the
/// first column strictly increasing (or, for periods, distinct). The messages name the file
/// as `shown` says, its path when empty.
std::vector<std::pair<double, double>> read_two_columns(const std::string& path,
                                                        std::string_view header, const char* what,
                                                        bool increasing,
                                                        const std::string& shown = "") {
  const std::string& name = shown.empty() ? path : shown;
  common::CsvTable table;
  // Read whole (at most 16 MiB, a plain file only) before it is parsed: bounded memory.
  std::istringstream text(common::read_text_file(path, std::string(what)));
  try {
    table = common::read_csv(text, name, header);
  } catch (const common::BadRunFile& bad) {
    refuse(std::string(what) + " " + common::quoted(name) + ": " + bad.what() +
           " (the header must be " + std::string(header) + ")");
  }
  std::vector<std::pair<double, double>> rows;
  // The column names for the messages are cut from the header: "a,b" gives "a" and "b".
  const std::string first(header.substr(0, header.find(','))),
      second(header.substr(header.find(',') + 1));
  for (const common::CsvRow& row : table.rows) {
    const std::string at = std::string(what) + " " + common::quoted(name) + ", line " +
                           std::to_string(row.line) + ": ";
    double x = 0, y = 0;
    try {
      if (row.fields.size() != 2) refuse(at + "two fields wanted, " + first + " and " + second);
      x = table.number(row, 0);
      y = table.number(row, 1);
    } catch (const common::BadRunFile& bad) {
      refuse(at + bad.what());
    }
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // as well.
    if (!(x > 0) || !std::isfinite(x)) refuse(at + first + " " + number(x) + " is not positive");
    // Far beyond any ground's band, and a grid of bounded size.
    if (!(x >= 1e-4 && x <= 1e4))
      refuse(at + first + " " + number(x) + " lies outside [1e-4, 1e4]");
    // `increasing` also tells the two kinds of file apart: a Fourier amplitude may be 0, while a
    // target ordinate must lie above 0.
    if (!(y >= 0) || !std::isfinite(y) || (!increasing && !(y > 0)))
      refuse(at + second + " " + number(y) + " is not " +
             (increasing ? "zero or more" : "positive"));
    // Comparing with the row before is enough for a strictly increasing column, and equal
    // neighbours fail too. Periods may come in any order, so a repeated one passes here and the
    // callers have to look for it.
    if (increasing && !rows.empty() && !(x > rows.back().first))
      refuse(at + first + " " + number(x) + " does not increase");
    rows.emplace_back(x, y);
  }
  if (rows.size() < 2)
    refuse(std::string(what) + " " + common::quoted(name) + " holds fewer than two rows");
  return rows;
}

/// The folder of the BT15 tables: beside the installed program (../share/vem-yx/bt15), in the
/// build folder (share/vem-yx/bt15), or in the sources.
std::string bt15_text(Region region) {
  const std::string name = "bt15_" + std::string(region_name(region)) + "_trms4osc.pars";
  // The places are tried in this order and the first that holds a regular file wins, so an
  // installed table goes before one in the build folder or the sources.
  std::vector<fs::path> places;
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  // If the program's own path cannot be read, the two places relative to it are left out and the
  // search goes on with what remains.
  if (!error) {
    places.push_back(exe.parent_path() / ".." / "share" / "vem-yx" / "bt15" / name);
    places.push_back(exe.parent_path() / "share" / "vem-yx" / "bt15" / name);
  }
#ifdef VEMYX_SOURCE_DATA
  places.push_back(fs::path(VEMYX_SOURCE_DATA) / "bt15" / name);
#endif
  for (const fs::path& place : places)
    if (fs::is_regular_file(place, error)) return common::read_text_file(place, "the BT15 table");
  common::refuse(common::kExitFileFault,
                 "the Boore-Thompson (2015) table " + name +
                     " is not installed beside the program (share/vem-yx/bt15/)");
}

}  // namespace

// Returns why parse_options would refuse this one value, or an empty string if it takes it. A file
// option is checked as text here; its contents are the business of input_file_refusal.
std::string option_refusal(const std::string& name, const std::string& value) {
  try {
    std::ostringstream ignored;
    parse_options({"--" + name, value}, ignored, false);
  } catch (const common::Refusal& refusal) {
    std::string why = refusal.what();
    return why.substr(0, why.find("; see "));
  }
  return "";
}

// Returns why an input file would be refused, or an empty string. It repeats the row checks of a
// run and those on the whole column, but does not invert a target, so a file accepted here can
// still fail in run_program as one that cannot be matched.
std::string input_file_refusal(const std::string& path, const std::string& shown, bool target) {
  try {
    const auto rows =
        target ? read_two_columns(path, common::kTargetInputHeader, "the target file", false, shown)
               : read_two_columns(path, common::kFasInputHeader, "the FAS file", true, shown);
    std::vector<double> first;
    // Holds the periods of a target but the amplitudes of a Fourier spectrum. Once sorted, the
    // last is the largest amplitude, and a period given twice stands beside itself: 0.5, 1, 0.5
    // becomes 0.5, 0.5, 1. Equal amplitudes are no fault, which is why the search below counts for
    // a target alone.
    for (const auto& [x, y] : rows) first.push_back(target ? x : y);
    std::sort(first.begin(), first.end());
    if (!target && first.back() <= 0)
      return "the FAS file " + common::quoted(shown) + " holds no amplitude above zero";
    if (const auto twice = std::adjacent_find(first.begin(), first.end());
        target && twice != first.end())
      return "the target file " + common::quoted(shown) + " gives the period " + number(*twice) +
             " s twice";
  } catch (const common::Refusal& refusal) {
    return refusal.what();
  }
  return "";
}

int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return common::told_refusal(kProgram, err, [&] {
    // Incomplete on purpose: the input motion may stand in /rvtin/, which cannot be read until the
    // run folder is known. A request for help ends here, before any folder is touched.
    const std::optional<ProgramOptions> first = parse_options(args, out, false);
    if (!first) return common::kExitDone;
    // Held until the lambda returns, so that reading the run and writing the results fall under
    // one lock; write_rvt_folder relies on its caller for it.
    const common::FolderLock lock = common::lock_companion_folder(first->run_dir);
    const run::LoadedRun run = run::load_run(first->run_dir);
    std::ostringstream no_help;
    // The result is used without a test: the first parse has already ended a run that asks for
    // help, and the section cannot store that option.
    const ProgramOptions o = *parse_options(with_stored_options(run, args), no_help, true);
    const std::vector<double>& damping = o.damping;
    // An --input-layer beyond the ground is refused before any work.
    const motion::GroundChoice choice = motion::resolve_ground(
        run, o.ground.input_layer, o.ground.input_type, o.ground.complex_modulus);
    const common::Ground& ground = run.ground;
    // Unlike the check inside the iteration, this one includes the half-space. At 0.5 the root is
    // sqrt(1 - 4·0.25) = 0, the last value it can take.
    if (choice.complex_modulus == common::ComplexModulus::kDormieux)
      for (std::size_t k = 0; k < ground.size(); ++k)
        if (!(ground.layers[k].damping_ratio <= 0.5))
          refuse("hh = " + number(ground.layers[k].damping_ratio) + " of layer " +
                 std::to_string(ground.layer[k]) + " of /lyinf/ is above 0.5, which the " +
                 "dormieux complex modulus, G(sqrt(1 - 4h^2) + 2ih), cannot take");
    // The run needs no record, but one that lies in the folder this run replaces would go.
    if (run.has_record() &&
        common::lies_in(run.dir / run.input.record_file, run.dir / common::kRvtFolder))
      refuse("the record file " + common::quoted(run.input.record_file) + " lies in " +
             common::kRvtFolder + "/, which this run replaces: move it out of the folder");
    // May stay empty. A spectrum or target then still gives response spectra, while a source and
    // the iteration of /eqlin/ refuse to go on.
    const std::optional<double> acc_unit = o.acc_unit ? o.acc_unit : motion::read_acc_unit(run);
    const std::vector<double> periods = o.periods_file
                                            ? motion::read_periods(*o.periods_file)
                                            : motion::log_spaced_periods(0.01, 10.0, 100);

    RvtInput input;
    std::optional<Bt15Table> table;  // what input.peak.bt15 points to, for the whole run
    // The lookup is not tested, nor is region_named below, because the options let through just
    // the names they list. A name added to such a list must be known to its lookup too.
    input.peak.calculator = *peak_calculator_named(o.calculator);
    std::optional<double> magnitude = o.magnitude, distance = o.distance;
    std::optional<Region> region;
    if (o.region) region = region_named(*o.region);
    if (o.source) {
      const auto comma = o.source->find(',');
      double m = 0, r = 0;
      common::parse_real(o.source->substr(0, comma), m);
      common::parse_real(o.source->substr(comma + 1), r);
      // The default is stored back in `region`, so that BT15 later reads the table of the same
      // region the spectrum was made for.
      const Region source_region = region.value_or(Region::kWna);
      region = source_region;
      const PointSourceModel model =
          campbell_2003(source_region, m, r, o.stress.value_or(default_stress_drop(source_region)),
                        o.kappa.value_or(default_kappa(source_region)));
      if (!acc_unit)
        refuse(
            "--source gives the spectrum in m/s^2*s: the record unit is needed (--acc-unit "
            "F or accunit of /motin/ in vem-yx.idt)");
      // cm/s → m/s → record units.
      for (double f = kSourceLowest; f < kSourceHighest * 1.0001; f *= 1.01) {
        input.fas.frequency.push_back(f);
        // With an acc_unit of 9.81, an amplitude of 981 cm/s is 9.81 m/s and becomes 1 record
        // unit·s.
        input.fas.amplitude.push_back(model.fas(f) / 100.0 / *acc_unit);
      }
      input.f_lo = kSourceLowest;
      // Steps of 1 % from 0.01 Hz do not land on 200 Hz: the last point is near 199.4 Hz, as the
      // next, about 201.4 Hz, is past the loop's bound. The band ends at that point because the
      // spectrum is zero beyond it.
      input.f_hi = input.fas.frequency.back();
      input.peak.duration = o.duration.value_or(model.duration());
      // A --magnitude or --distance given beside the source wins for the oscillator duration of
      // BT15; the spectrum above has already been made from m and r.
      magnitude = magnitude.value_or(m);
      distance = distance.value_or(r);
      input.description = "source M " + number(m) + " at R " + number(r) + " km, " +
                          std::string(region_name(source_region));
    }
    // parse_options has made sure of a duration for the two other inputs.
    if (!o.source) input.peak.duration = *o.duration;
    if (input.peak.calculator == PeakCalculator::kBT15) {
      // A source has filled all three by now, so this concerns spectrum files and targets, which
      // carry no magnitude, distance or region.
      if (!magnitude || !distance || !region)
        common::refuse(common::kExitUsage,
                       "BT15 needs --magnitude M, --distance R and --region wna|cena (or "
                       "--source M,R); see vem-yx-rvt --help");
      const std::string text = bt15_text(*region);
      try {
        table = Bt15Table::parse(text);
      } catch (const std::invalid_argument& bad) {
        // The table comes with the program and not from the user, so a faulty one counts as a file
        // fault and not as bad input.
        common::refuse(common::kExitFileFault, std::string("the BT15 table: ") + bad.what());
      }
      if (!(*magnitude >= table->least_magnitude() && *magnitude <= table->largest_magnitude()))
        refuse("the magnitude " + number(*magnitude) + " lies outside the BT15 table (" +
               number(table->least_magnitude()) + " to " + number(table->largest_magnitude()) +
               ")");
      if (!(*distance >= table->least_distance() && *distance <= table->largest_distance()))
        refuse("the distance " + number(*distance) + " km lies outside the BT15 table (" +
               number(table->least_distance()) + " km to " + number(table->largest_distance()) +
               " km)");
      input.peak.bt15 = &*table;
      input.peak.magnitude = *magnitude;
      input.peak.distance = *distance;
    }
    if (o.fas_file) {
      for (const auto& [f, a] :
           read_two_columns(*o.fas_file, common::kFasInputHeader, "the FAS file", true)) {
        input.fas.frequency.push_back(f);
        input.fas.amplitude.push_back(a);
      }
      // The row checks let single zeros pass, so a column of nothing but zeros has to be caught
      // here.
      if (*std::max_element(input.fas.amplitude.begin(), input.fas.amplitude.end()) <= 0)
        refuse("the FAS file " + common::quoted(*o.fas_file) + " holds no amplitude above zero");
      // The rows increase strictly, so the first and last are the ends of the band.
      input.f_lo = input.fas.frequency.front();
      input.f_hi = input.fas.frequency.back();
      input.description = "FAS of " + *o.fas_file;
    }
    if (o.target_file) {
      std::vector<double> target_periods, psa;
      for (const auto& [t, s] :
           read_two_columns(*o.target_file, common::kTargetInputHeader, "the target file", false)) {
        if (std::find(target_periods.begin(), target_periods.end(), t) != target_periods.end())
          refuse("the target file " + common::quoted(*o.target_file) + " gives the period " +
                 number(t) + " s twice");
        target_periods.push_back(t);
        psa.push_back(s);
      }
      // Must follow the setting of duration, calculator and BT15 table, since the inversion finds
      // its peaks with input.peak, as the analysis does later. The target's ordinates are taken at
      // the first damping. From here on the spectrum found is treated like one read from a file.
      const Inversion found = invert_target(target_periods, psa, damping.front(), input.peak);
      if (!found.matched)
        refuse("the target file " + common::quoted(*o.target_file) +
               " cannot be matched: at the period " + number(found.worst_period) +
               " s the closest RVT spectrum differs by " + number(100 * found.worst) +
               " % (0.5 % wanted)");
      input.fas = found.fas;
      input.f_lo = input.fas.frequency.front();
      input.f_hi = input.fas.frequency.back();
      input.description = "target of " + *o.target_file + " after " +
                          std::to_string(found.iterations) + " corrections";
    }
    RvtGround rvt_ground{ground, {choice.complex_modulus, choice.location}, {}};
    std::optional<eql::IterationResult> iteration;
    if (run.sections.has(run::kEqlSection)) {
      // The strain-compatible ground by RVT: vem-yx-eql's curves, its step, RVT's strains.
      RvtEqlSettings settings;
      std::vector<eql::LayerCurve> curves;
      const std::vector<common::Layer>& input_layers = run.input.layers;
      try {
        const eql::EqlInput eql_input =
            eql::read_eql_input(run.text, run.sections, static_cast<int>(input_layers.size()));
        curves = eql::layer_curves(eql_input, input_layers);
        // The 1.0 merely fills the field: without a unit the refusal below ends the run before the
        // settings are used. Faults of /eqlin/ itself are therefore told first.
        settings = {eql_input.ratio, eql_input.tol, eql_input.maxit, acc_unit.value_or(1.0)};
      } catch (const common::Stop& stop) {
        // The reader reports by common::Stop; its lines and the text of its code are joined into
        // one refusal that keeps the exit status belonging to that code.
        std::string text = std::string(common::kInputFileName) + " cannot be used:";
        if (const std::string lines = stop.what(); !lines.empty()) text += "\n" + lines;
        if (const std::string why = common::stop_text(stop.code); !why.empty()) text += "\n" + why;
        throw common::Refusal(common::exit_status(stop.code), text);
      }
      if (!acc_unit)
        refuse(
            "the equivalent-linear iteration of /eqlin/ needs the record's unit: give "
            "--acc-unit F or accunit of /motin/");
      // Every computational layer iterates on its own strain, with the curve of its input
      // layer: the curves' lines name input layers.
      std::vector<eql::LayerCurve> computational_curves;
      std::vector<std::string> names;
      // Stops short of the half-space, which has no curve. ground.layer counts from 1, hence the -
      // 1: if input layer 2 is split into three, curves[1] is copied three times. The names are
      // filled in step with the curves, so that a refusal on layer j names the right sublayer.
      for (std::size_t j = 0; j + 1 < ground.size(); ++j) {
        computational_curves.push_back(curves[static_cast<std::size_t>(ground.layer[j] - 1)]);
        std::string name = "layer " + std::to_string(ground.layer[j]);
        if (run.split) name += ", sublayer " + std::to_string(ground.sublayer[j]);
        names.push_back(std::move(name));
      }
      iteration = rvt_iterate(input, ground.layers, computational_curves, settings,
                              rvt_ground.model, names);
      // Built from the run's own layers and the last properties, converged or not, so the analysis
      // below describes the ground that iterations.csv ends with.
      rvt_ground.ground.layers = eql::with_properties(ground.layers, iteration->properties);
    }
    // σ'v at mid-layer where /eqlin/ gives the unit weights; the iteration keeps the densities.
    if (const std::optional<common::UnitWeights> weights =
            run::read_unit_weights(run.text, run.sections))
      rvt_ground.vertical_effective_stress =
          common::mid_layer_vertical_stress(rvt_ground.ground.layers, *weights);
    RvtAnalysis analysis = analyse(rvt_ground, acc_unit, input, periods, damping);
    // Must precede the writing, which sees nothing but `analysis`. The local copy is not used
    // again.
    analysis.eql = std::move(iteration);
    out << write_rvt_folder(o.run_dir, analysis);
    // Tested after the folder is written, so an unconverged run leaves its full results and
    // differs by the message and the exit status.
    if (analysis.eql && !analysis.eql->converged) {
      err << kProgram << ": the equivalent-linear iteration did not converge in "
          << analysis.eql->steps.size() << " iterations (see " << common::kRvtFolder << "/"
          << common::kIterationsFile << "); every file is written\n";
      return common::kExitNotConverged;
    }
    // Reached without a unit only by a spectrum file or target on a run without /eqlin/; the other
    // cases have refused by now. The run still counts as done.
    if (!acc_unit)
      out << kProgram
          << ": strain and stress need the acceleration one record unit stands for: give it "
             "with --acc-unit F or a /motin/ section in vem-yx.idt\n";
    return common::kExitDone;
  });
}

}  // namespace rvt
