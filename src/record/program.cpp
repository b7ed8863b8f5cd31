#include "record/program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "common/companion_cli.h"
#include "common/companion_files.h"
#include "common/exit_status.h"
#include "common/run_files.h"
#include "common/stop.h"
#include "record/resample.h"

namespace record {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "vem-yx-record";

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
The record file: a title line, the frag line, one value a line (at most 8192 values, the
most vem-yx takes; --max-values N raises that to N, up to 1048576, for the companions, which
then read it whole). A record longer than that is refused unless --window and/or --resample say
how to fit.
An input holds at most 512 MiB in 16777216 lines of at most 1 MiB each, and 16777216 values;
a resampled record at most 16777216 values.

Exit status: 0 done; 1 internal error; 2 the input cannot be read as its layout says or used
as asked (the message names the file and the line); 5 the input cannot be read or the output
cannot be written; 64 a wrong command line.)footer";

/// Reads the command line into `options`; false when --help or --version was answered.
bool parse_options(const std::vector<std::string>& args, Options& options, std::ostream& out) {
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
  const double kNoBound = std::numeric_limits<double>::max();
  CLI::Option* dt_option =
      app.add_option("--dt", dt, "time step (s) of a one-column text file")
          ->check(common::number_check("a number of seconds above 0", 0.0, kNoBound, true));
  app.add_option("--frag", options.frag,
                 "frag name, 1 to 5 characters (default: the component, such as NS or 090)");
  app.add_flag("--window", options.window,
               "keep the 8192 values (or --max-values) around the 5-95 % Arias-intensity window");
  app.add_option("--max-values", options.max_values,
                 "the most values the record file holds, 8192 (the default, the most vem-yx "
                 "takes) to 1048576 (the most vem-yx-motion, vem-yx-eql and vem-yx-suite take); "
                 "a record up to N values is written whole")
      ->type_name("N")
      ->check(common::number_check("a whole number from 8192 to 1048576",
                                   static_cast<double>(kMaxRecordValues),
                                   static_cast<double>(kLargestMaxValues), false, true));
  CLI::Option* resample_option =
      app.add_option("--resample", resample_dt,
                     "new time step DT (s): band-limited, low-passed below the new Nyquist "
                     "frequency")
          ->check(common::number_check("a number of seconds above 0", 0.0, kNoBound, true));
  app.add_flag("--baseline", options.baseline, "remove the least-squares straight line");
  CLI::Option* taper_option =
      app.add_option("--taper", taper, "cosine taper of SECONDS at both ends")
          ->check(common::number_check("a number of seconds from 0 up", 0.0, kNoBound));
  app.add_flag("--idt-lines", options.idt_lines,
               "also print the /dainf/, /tcinf/ and /file_frag/ lines for vem-yx.idt");
  app.footer(kFooter);
  if (!common::parse_command_line(app, args, out)) return false;
  if (!format.empty()) options.format = format_from_option(format);
  options.units = *unit_from_name(units);
  if (!from_units.empty()) options.from_units = unit_from_name(from_units);
  if (dt_option->count()) options.dt = dt;
  if (resample_option->count()) options.resample_dt = resample_dt;
  if (taper_option->count()) options.taper = taper;
  if (!options.frag.empty() && !common::valid_frag(options.frag))
    common::refuse(common::kExitUsage, "--frag " + common::quoted(options.frag) +
                                           ": a frag name has 1 to 5 characters and no blanks");
  return true;
}

/// The lines of the input file. A name that leads nowhere is a wrong input (as a run folder
/// without its input data file is); a file the system will not let us read whole, or that is
/// no plain file, is a file fault; a file beyond the bounds of a record is a wrong input.
std::vector<std::string> read_input_lines(const Options& options) {
  const std::string& input = options.input;
  // Opened without waiting for a pipe's writer, and read only when it is a plain file.
  const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0 && errno == ENOENT)
    common::refuse(common::kExitBadInput, input + ": there is no such file");
  struct stat info {};
  const int flags = fd < 0 ? -1 : ::fcntl(fd, F_GETFL);
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    if (fd >= 0) ::close(fd);
    common::refuse(common::kExitFileFault, input + ": cannot be read as a file");
  }
  const struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  std::error_code error;
  // Written in place of the input, the record would be read from a file already replaced.
  if (fs::equivalent(input, options.output, error))
    common::refuse(common::kExitUsage,
                   options.output + ": is the input; write the record elsewhere");
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxInputBytes)
    common::refuse(common::kExitBadInput, input + ": is larger than a record file may be (" +
                                              std::to_string(kMaxInputBytes >> 20) + " MiB)");

  std::vector<std::string> lines;
  std::string line;
  std::vector<char> buffer(1 << 16);
  std::uintmax_t total = 0;
  bool pending = false;  // a line has begun that has not ended
  const auto too_long = [&] {
    common::refuse(common::kExitBadInput, input + ", line " + std::to_string(lines.size() + 1) +
                                              ": is longer than " +
                                              std::to_string(kMaxInputLineLength) + " characters");
  };
  const auto end_line = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxInputLineLength) too_long();
    if (lines.size() == kMaxInputLines)
      common::refuse(common::kExitBadInput,
                     input + ": has more than " + std::to_string(kMaxInputLines) + " lines");
    lines.push_back(std::move(line));
    line.clear();
    pending = false;
  };
  for (;;) {
    ssize_t got;
    do {
      got = ::read(fd, buffer.data(), buffer.size());
    } while (got < 0 && errno == EINTR);
    // A read fault is not the end of the file: nothing is made of the lines before it.
    if (got < 0) common::refuse(common::kExitFileFault, input + ": cannot be read");
    if (got == 0) break;
    // The file may have grown since it was measured.
    total += static_cast<std::uintmax_t>(got);
    if (total > kMaxInputBytes)
      common::refuse(common::kExitBadInput, input + ": is larger than a record file may be (" +
                                                std::to_string(kMaxInputBytes >> 20) + " MiB)");
    const char* p = buffer.data();
    const char* const end = p + got;
    while (p < end) {
      const char* const newline = static_cast<const char*>(std::memchr(p, '\n', end - p));
      const char* const stop = newline ? newline : end;
      // One character more than the bound may be the carriage return of a line end.
      if (line.size() + static_cast<std::size_t>(stop - p) > kMaxInputLineLength + 1) too_long();
      line.append(p, stop);
      pending = true;
      if (newline == nullptr) break;
      end_line();
      p = newline + 1;
    }
  }
  if (pending) end_line();
  return lines;
}

std::string file_title(const RawRecord& raw, const std::string& input) {
  std::string title = std::string(kProgram) + " from " + std::string(format_name(raw.format)) +
                      " " + fs::path(input).filename().string();
  if (!raw.description.empty()) title += " (" + raw.description + ")";
  return title;
}

std::string idt_lines(std::size_t count, double dt, const std::string& file_name,
                      const std::string& frag) {
  std::size_t ndat = 2;
  while (ndat < count) ndat *= 2;
  return "/dainf/\n     ndat\n  " + std::to_string(ndat) +
         "\n/tcinf/\n     tint[sec.]      tskp[sec.]\n  " + number(dt, 10) +
         "  0.0\n/file_frag/\n     ifrag\n  1\n"
         "     data filename[in 15 letters including symbols]\n" +
         std::string(15, ' ') + file_name + "\n     frag name[in 5 letters including symbols]\n" +
         std::string(15, ' ') + frag + '\n';
}

/// The name /file_frag/ gives the record file by.
std::string record_file_name(const Options& options) {
  return fs::path(options.output).filename().string();
}

}  // namespace

ConvertedRecord analyse(const Options& options) {
  const std::string& input = options.input;
  // As the command line checks them, for a caller that fills the options itself.
  const auto check = [](const std::optional<double>& value, const char* name, bool zero) {
    if (value && !(std::isfinite(*value) && (*value > 0.0 || (zero && *value == 0.0))))
      common::refuse(common::kExitUsage, std::string(name) + " " + number(*value, 10) +
                                             ": takes a number of seconds " +
                                             (zero ? "from 0 up" : "above 0"));
  };
  check(options.dt, "--dt", false);
  check(options.resample_dt, "--resample", false);
  check(options.taper, "--taper", true);
  if (options.max_values < kMaxRecordValues || options.max_values > kLargestMaxValues)
    common::refuse(common::kExitUsage, "--max-values " + std::to_string(options.max_values) +
                                           ": takes a whole number from 8192 to 1048576");
  const std::size_t most = options.max_values;
  const std::vector<std::string> lines = read_input_lines(options);
  const Format format = options.format ? *options.format : detect_format(lines);
  RawRecord raw;
  try {
    raw = read_raw_record(lines, format, input);
  } catch (const InputError& error) {
    // The readers know the lines only: the file and the layout are told here.
    const std::string where = error.line > 0 ? ", line " + std::to_string(error.line) : "";
    common::refuse(common::kExitBadInput, input + where + ": expected " + error.what() + " (" +
                                              std::string(format_name(format)) + ")");
  }
  for (std::size_t i = 0; i < raw.values.size(); ++i)
    if (!(std::fabs(raw.values[i]) < 1e30))
      common::refuse(common::kExitBadInput, input + ": value " + std::to_string(i + 1) +
                                                " is beyond any acceleration (" +
                                                number(raw.values[i], 7) + ")");

  // Time step.
  if (raw.time_step > 0.0 && options.dt)
    common::refuse(common::kExitUsage, "--dt is for one-column text; " + input +
                                           " gives its time step (" + number(raw.time_step, 10) +
                                           " s)");
  if (raw.time_step == 0.0) {
    if (!options.dt)
      common::refuse(common::kExitBadInput,
                     input + ": one value a line and no times: give the time step with --dt");
    raw.time_step = *options.dt;
  }

  // Unit.
  if (raw.unit && options.from_units && *raw.unit != *options.from_units)
    common::refuse(common::kExitBadInput, input + ": its header gives the values in " +
                                              std::string(unit_name(*raw.unit)) + ", not " +
                                              std::string(unit_name(*options.from_units)) +
                                              " as --from-units says");
  if (!raw.unit && !options.from_units)
    common::refuse(common::kExitBadInput, input +
                                              ": the unit of the values is not stated; give it "
                                              "with --from-units gal|g|m/s2");
  ConvertedRecord record;
  record.format = raw.format;
  record.points_in = raw.values.size();
  const Unit from = raw.unit ? *raw.unit : *options.from_units;
  const Unit to = options.units;
  record.unit = to;

  std::vector<double> values = std::move(raw.values);
  std::string title = file_title(raw, input) + ": " + std::to_string(record.points_in) +
                      " values at " + number(raw.time_step, 10) + " s in " +
                      std::string(unit_name(from));
  if (raw.format == Format::kKnet) {
    // The counts carry the recorder's offset: the scaled record is centred on its mean.
    remove_mean(values);
    title += ", scale factor applied, mean removed";
  }
  convert_units(values, from, to);
  title += ", written in " + std::string(unit_name(to));
  record.arias_before = arias_intensity(values, raw.time_step, to);

  if (options.baseline) {
    remove_linear_trend(values);
    title += "; linear trend removed";
  }
  double dt = raw.time_step;
  if (options.resample_dt) {
    // A step a hundred times finer or coarser is no longer a record of the same motion.
    const double ratio = *options.resample_dt / dt;
    if (!(ratio >= 1e-2 && ratio <= 1e2))
      common::refuse(common::kExitUsage, "--resample " + number(*options.resample_dt, 10) +
                                             ": the new time step must lie within a hundredth "
                                             "and a hundred times the record's (" +
                                             number(dt, 10) + " s)");
    // The new record's length is known before any of it is made.
    const double count =
        std::floor((static_cast<double>(values.size()) - 1.0) * dt / *options.resample_dt) + 1.0;
    if (count > static_cast<double>(kMaxResampledValues))
      common::refuse(common::kExitBadInput,
                     "--resample " + number(*options.resample_dt, 10) + ": the record would hold " +
                         number(count, 10) + " values, more than " +
                         std::to_string(kMaxResampledValues) + "; choose a longer time step");
    Resampled resampled = resample(values, dt, *options.resample_dt);
    values = std::move(resampled.values);
    dt = resampled.time_step;
    title += "; resampled to " + number(dt, 10) + " s";
    if (resampled.low_pass)
      title += " after a cosine low-pass " + number(resampled.pass_edge_hz, 6) + "-" +
               number(resampled.stop_edge_hz, 6) + " Hz (new Nyquist frequency)";
    else
      title += " by band-limited interpolation";
  }
  if (values.size() > most || options.window) {
    if (!options.window)
      common::refuse(common::kExitBadInput,
                     input + ": " + std::to_string(values.size()) + " values" +
                         (options.resample_dt ? " after resampling" : "") +
                         " are more than a record holds (" + std::to_string(most) +
                         "); add --window (" + std::to_string(most) +
                         " values around the strong motion), --resample DT, or both" +
                         (most < kLargestMaxValues
                              ? "; --max-values N (up to " + std::to_string(kLargestMaxValues) +
                                    ") writes it whole for the companions"
                              : std::string()));
    const AriasWindow window = choose_arias_window(values, most);
    const Peak whole = find_peak(values);
    record.start_time = static_cast<double>(window.first) * dt;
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
      common::refuse(common::kExitBadInput, "--taper " + number(*options.taper, 6) +
                                                " s: both tapers need " + number(2.0 * count, 10) +
                                                " values, the record has " +
                                                std::to_string(values.size()));
    cosine_taper(values, static_cast<std::size_t>(count));
    title += "; cosine taper " + number(*options.taper, 6) + " s at both ends";
  }

  record.frag = options.frag;
  if (record.frag.empty()) record.frag = common::valid_frag(raw.component) ? raw.component : "ACC";
  record.values = std::move(values);
  record.time_step = dt;
  record.title = std::move(title);
  record.note = raw.description;
  record.idt_lines = idt_lines(record.values.size(), dt, record_file_name(options), record.frag);
  return record;
}

std::string record_file_text(const ConvertedRecord& record) {
  // Two blanks part the note from the frag, so that a frag of 5 characters stays apart.
  return common::record_layout(record.title, record.frag,
                               record.note.empty() ? std::string() : "  " + record.note,
                               record.values, common::RecordValues::kEField);
}

void write_record_file(const ConvertedRecord& record, const fs::path& path) {
  try {
    common::write_whole_file(path, record_file_text(record));
  } catch (const common::Stop&) {
    common::refuse(common::kExitFileFault, path.string() + ": cannot be written");
  }
}

std::string summary_line(const ConvertedRecord& record) {
  const Peak peak = find_peak(record.values);
  const double dt = record.time_step;
  const double arias = arias_intensity(record.values, dt, record.unit);
  const std::string unit(unit_name(record.unit));
  return std::string(format_name(record.format)) + ": " + std::to_string(record.points_in) +
         " points in, " + std::to_string(record.values.size()) + " out, dt " + number(dt, 6) +
         " s, " + unit + ", peak " + number(peak.value, 6) + ' ' + unit + " at " +
         fixed(record.start_time + static_cast<double>(peak.index) * dt, 3) +
         " s, Arias intensity " + number(arias, 4) + " m/s, " +
         fixed(record.arias_before > 0.0 ? 100.0 * arias / record.arias_before : 100.0, 2) +
         " % kept";
}

int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  if (!parse_options(args, options, out)) return common::kExitDone;
  const ConvertedRecord record = analyse(options);
  write_record_file(record, options.output);
  out << summary_line(record) << '\n';
  if (options.idt_lines) {
    out << record.idt_lines;
    const std::string name = record_file_name(options);
    if (name.size() > 30)
      err << kProgram << ": note: " << common::console_text(name)
          << " is longer than the 30 columns /file_frag/ gives the record file name\n";
    if (record.values.size() > kMaxRecordValues)
      err << kProgram << ": note: " << record.values.size()
          << " values are more than vem-yx takes (" << kMaxRecordValues
          << "): the run is for the companions (vem-yx-motion, vem-yx-eql, "
             "vem-yx-suite), which read it whole\n";
  }
  return common::kExitDone;
}

}  // namespace record
