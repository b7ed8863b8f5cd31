#include "record/program.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "record/processing.h"
#include "record/readers.h"
#include "record/record_writer.h"
#include "record/resample.h"

namespace record {

namespace {

constexpr const char* kProgram = "vem-yx-record";

struct Options {
  std::string input;
  std::string output;
  std::optional<Format> format;
  Unit units = Unit::kGal;
  std::optional<Unit> from_units;
  std::optional<double> dt;
  std::string frag;
  bool window = false;
  std::optional<double> resample_dt;
  bool baseline = false;
  std::optional<double> taper;
  bool idt_lines = false;
};

/// A refusal with its exit status; the message is one line without the program's name.
struct Refusal {
  int status;
  std::string message;
};

std::string number(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

constexpr const char* kFooter = R"footer(Layouts (detected from the header, or named with --format):
  peer    PEER NGA .AT2: 4 header lines (units on line 3, NPTS= and DT= on line 4), values in g
  knet    NIED K-NET / KiK-net ASCII: 17 header lines with "Sampling Freq(Hz)" and
          "Scale Factor"; integer counts times the scale factor, in gal, mean removed
  cosmos  COSMOS V1/V2 (.V2): text, integer and real headers, comments, acceleration block;
          units from integer-header value 3, time step from real-header value 62 (ms)
  smc     USGS SMC: 11 text lines, 48 integers, 50 reals (real 2 = samples/s), comments,
          values in cm/s2
  text    one value a line (give --dt), or a time and a value; lines starting # are comments
The record file: a title line, the frag line, one value a line (at most 8192 values).
A record longer than 8192 values is refused unless --window and/or --resample say how to fit.

Exit status: 0 done; 1 the output cannot be written; 2 the input cannot be read or used as
asked (the message names the file and the line); 64 a wrong command line.)footer";

std::optional<Refusal> parse_command_line(const std::vector<std::string>& args, Options& options,
                                          std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Converts a ground-motion record from a strong-motion database (PEER NGA, K-NET/KiK-net, "
      "COSMOS V2, USGS SMC) or plain text into a record file of vem-yx.",
      kProgram};
  std::string format, units = "gal", from_units;
  double dt = 0.0, resample_dt = 0.0, taper = 0.0;
  const std::vector<std::string> format_names{"peer",   "at2", "knet", "kiknet",
                                              "cosmos", "v2",  "smc",  "text"};
  const std::vector<std::string> unit_names{"gal", "g", "m/s2"};
  app.add_option("INPUT", options.input, "the record to convert")->required();
  app.add_option("-o,--output", options.output, "the record file to write")->required();
  app.add_option("--format", format, "the input's layout, when not detected")
      ->check(CLI::IsMember(format_names));
  app.add_option("--units", units, "unit of the values written: gal (cm/s2), g or m/s2")
      ->check(CLI::IsMember(unit_names))
      ->capture_default_str();
  app.add_option("--from-units", from_units,
                 "unit of the input's values, for a file whose header does not tell")
      ->check(CLI::IsMember(unit_names));
  CLI::Option* dt_option = app.add_option("--dt", dt, "time step (s) of a one-column text file")
                               ->check(CLI::PositiveNumber);
  app.add_option("--frag", options.frag,
                 "frag name, 1 to 5 characters (default: the component, such as NS or 090)");
  app.add_flag("--window", options.window,
               "keep the 8192 values around the 5-95 % Arias-intensity window");
  CLI::Option* resample_option =
      app.add_option("--resample", resample_dt,
                     "new time step DT (s): band-limited, low-passed below the new Nyquist "
                     "frequency")
          ->check(CLI::PositiveNumber);
  app.add_flag("--baseline", options.baseline, "remove the least-squares straight line");
  CLI::Option* taper_option =
      app.add_option("--taper", taper, "cosine taper of SECONDS at both ends")
          ->check(CLI::NonNegativeNumber);
  app.add_flag("--idt-lines", options.idt_lines,
               "also print the /dainf/, /tcinf/ and /file_frag/ lines for vem-yx.idt");
  app.footer(kFooter);
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error, out, err);
    return Refusal{status == 0 ? kExitDone : kExitUsage, ""};
  }
  if (!format.empty()) options.format = format_from_option(format);
  options.units = *unit_from_name(units);
  if (!from_units.empty()) options.from_units = unit_from_name(from_units);
  if (dt_option->count()) options.dt = dt;
  if (resample_option->count()) options.resample_dt = resample_dt;
  if (taper_option->count()) options.taper = taper;
  if (!options.frag.empty() && !valid_frag(options.frag))
    return Refusal{kExitUsage,
                   "--frag " + options.frag + ": a frag name has 1 to 5 characters and no blanks"};
  return std::nullopt;
}

std::string file_title(const RawRecord& raw, const std::string& input) {
  std::string title = std::string(kProgram) + " from " + std::string(format_name(raw.format)) +
                      " " + std::filesystem::path(input).filename().string();
  if (!raw.description.empty()) title += " (" + raw.description + ")";
  return title;
}

int convert(const Options& options, std::ostream& out, std::ostream& err) {
  const auto refuse = [&](int status, const std::string& message) {
    err << kProgram << ": " << message << '\n';
    return status;
  };
  const std::string& input = options.input;
  std::error_code ignored;
  std::ifstream in;
  if (std::filesystem::is_regular_file(input, ignored)) in.open(input, std::ios::binary);
  if (!in.is_open()) return refuse(kExitBadInput, input + ": cannot be opened as a file");
  if (std::filesystem::equivalent(input, options.output, ignored))
    return refuse(kExitUsage, options.output + ": is the input; write the record elsewhere");

  const std::vector<std::string> lines = split_lines(in);
  const Format format = options.format ? *options.format : detect_format(lines);
  RawRecord raw;
  try {
    raw = read_raw_record(lines, format, input);
  } catch (const InputError& error) {
    const std::string where = error.line > 0 ? ", line " + std::to_string(error.line) : "";
    return refuse(kExitBadInput, input + where + ": expected " + error.what() + " (" +
                                     std::string(format_name(format)) + ")");
  }
  for (std::size_t i = 0; i < raw.values.size(); ++i)
    if (!(std::fabs(raw.values[i]) < 1e30))
      return refuse(kExitBadInput, input + ": value " + std::to_string(i + 1) +
                                       " is beyond any acceleration (" + number(raw.values[i], 7) +
                                       ")");

  // Time step.
  if (raw.time_step > 0.0 && options.dt)
    return refuse(kExitUsage, "--dt is for one-column text; " + input + " gives its time step (" +
                                  number(raw.time_step, 10) + " s)");
  if (raw.time_step == 0.0) {
    if (!options.dt)
      return refuse(kExitBadInput,
                    input + ": one value a line and no times: give the time step with --dt");
    raw.time_step = *options.dt;
  }

  // Unit.
  if (raw.unit && options.from_units && *raw.unit != *options.from_units)
    return refuse(kExitBadInput, input + ": its header gives the values in " +
                                     std::string(unit_name(*raw.unit)) + ", not " +
                                     std::string(unit_name(*options.from_units)) +
                                     " as --from-units says");
  if (!raw.unit && !options.from_units)
    return refuse(kExitBadInput, input +
                                     ": the unit of the values is not stated; give it with "
                                     "--from-units gal|g|m/s2");
  const Unit from = raw.unit ? *raw.unit : *options.from_units;
  const Unit to = options.units;
  const std::size_t points_in = raw.values.size();

  std::vector<double> values = std::move(raw.values);
  std::string title = file_title(raw, input) + ": " + std::to_string(points_in) + " values at " +
                      number(raw.time_step, 10) + " s in " + std::string(unit_name(from));
  if (raw.format == Format::kKnet) {
    // The counts carry the recorder's offset: the scaled record is centred on its mean.
    remove_mean(values);
    title += ", scale factor applied, mean removed";
  }
  convert_units(values, from, to);
  title += ", written in " + std::string(unit_name(to));
  const double arias_converted = arias_intensity(values, raw.time_step, to);

  if (options.baseline) {
    remove_linear_trend(values);
    title += "; linear trend removed";
  }
  double dt = raw.time_step;
  if (options.resample_dt) {
    // A step a hundred times finer or coarser is no longer a record of the same motion.
    const double ratio = *options.resample_dt / dt;
    if (!(ratio >= 1e-2 && ratio <= 1e2))
      return refuse(kExitUsage, "--resample " + number(*options.resample_dt, 10) +
                                    ": the new time step must lie within a hundredth and a "
                                    "hundred times the record's (" +
                                    number(dt, 10) + " s)");
    const Resampled resampled = resample(values, dt, *options.resample_dt);
    values = resampled.values;
    dt = resampled.time_step;
    title += "; resampled to " + number(dt, 10) + " s";
    if (resampled.low_pass)
      title += " after a cosine low-pass " + number(resampled.pass_edge_hz, 6) + "-" +
               number(resampled.stop_edge_hz, 6) + " Hz (new Nyquist frequency)";
    else
      title += " by band-limited interpolation";
  }
  std::size_t first = 0;
  if (values.size() > kMaxRecordValues || options.window) {
    if (!options.window)
      return refuse(kExitBadInput,
                    input + ": " + std::to_string(values.size()) + " values" +
                        (options.resample_dt ? " after resampling" : "") +
                        " are more than a record holds (" + std::to_string(kMaxRecordValues) +
                        "); add --window (8192 values around the strong motion), --resample "
                        "DT, or both");
    const AriasWindow window = choose_arias_window(values, kMaxRecordValues);
    const Peak whole = find_peak(values);
    first = window.first;
    const bool peak_kept = whole.index >= window.first && whole.index < window.first + window.count;
    title += "; window " + fixed(static_cast<double>(window.first) * dt, 3) + "-" +
             fixed(static_cast<double>(window.first + window.count - 1) * dt, 3) + " s (" +
             std::to_string(window.count) + " values, 5-95 % Arias " +
             fixed(static_cast<double>(window.index_5) * dt, 3) + "-" +
             fixed(static_cast<double>(window.index_95) * dt, 3) + " s) keeps " +
             fixed(100.0 * window.kept_fraction, 2) + " % of the Arias intensity and " +
             (peak_kept ? "the peak " : "not the peak ") + number(whole.value, 6) + " " +
             std::string(unit_name(to)) + " at " + fixed(static_cast<double>(whole.index) * dt, 3) +
             " s";
    values = std::vector<double>(
        values.begin() + static_cast<std::ptrdiff_t>(window.first),
        values.begin() + static_cast<std::ptrdiff_t>(window.first + window.count));
  }
  if (options.taper && *options.taper > 0.0) {
    const double count = std::round(*options.taper / dt);
    if (2.0 * count > static_cast<double>(values.size()))
      return refuse(kExitBadInput, "--taper " + number(*options.taper, 6) +
                                       " s: both tapers need " + number(2.0 * count, 10) +
                                       " values, the record has " + std::to_string(values.size()));
    cosine_taper(values, static_cast<std::size_t>(count));
    title += "; cosine taper " + number(*options.taper, 6) + " s at both ends";
  }

  std::string frag = options.frag;
  if (frag.empty()) frag = valid_frag(raw.component) ? raw.component : "ACC";
  std::ostringstream text;
  write_record(text, title, frag, raw.description, values);
  {
    std::ofstream file(options.output, std::ios::binary | std::ios::trunc);
    file << text.str();
    file.close();
    if (!file) return refuse(kExitCannotWrite, options.output + ": cannot be written");
  }

  const Peak peak = find_peak(values);
  const double arias = arias_intensity(values, dt, to);
  const double first_time = static_cast<double>(first) * dt;
  out << format_name(raw.format) << ": " << points_in << " points in, " << values.size()
      << " out, dt " << number(dt, 6) << " s, " << unit_name(to) << ", peak "
      << number(peak.value, 6) << ' ' << unit_name(to) << " at "
      << fixed(first_time + static_cast<double>(peak.index) * dt, 3) << " s, Arias intensity "
      << number(arias, 4) << " m/s, "
      << fixed(arias_converted > 0.0 ? 100.0 * arias / arias_converted : 100.0, 2) << " % kept\n";

  if (options.idt_lines) {
    std::size_t ndat = 2;
    while (ndat < values.size()) ndat *= 2;
    const std::string name = std::filesystem::path(options.output).filename().string();
    out << "/dainf/\n     ndat\n  " << ndat << "\n/tcinf/\n     tint[sec.]      tskp[sec.]\n  "
        << number(dt, 10) << "  0.0\n/file_frag/\n     ifrag\n  1\n"
        << "     data filename[in 15 letters including symbols]\n"
        << std::string(15, ' ') << name << '\n'
        << "     frag name[in 5 letters including symbols]\n"
        << std::string(15, ' ') << frag << '\n';
    if (name.size() > 30)
      err << kProgram << ": note: " << name
          << " is longer than the 30 columns /file_frag/ gives the record file name\n";
  }
  return kExitDone;
}

}  // namespace

int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  if (const auto refusal = parse_command_line(args, options, out, err)) {
    if (!refusal->message.empty()) err << kProgram << ": " << refusal->message << '\n';
    return refusal->status;
  }
  try {
    return convert(options, out, err);
  } catch (const std::exception& error) {
    err << kProgram << ": internal error: " << error.what() << '\n';
    return kExitCannotWrite;
  }
}

}  // namespace record
