// vem-yx-record: a strong-motion database record turned into a record file of vem-yx.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "record/processing.h"
#include "record/readers.h"

namespace record {

/// The most values a record file may hold for vem-yx, the default of --max-values, and the
/// most --max-values allows: the companions' longest record.
inline constexpr std::size_t kMaxRecordValues = 8192;
inline constexpr std::size_t kLargestMaxValues = std::size_t{1} << 20;

/// The bounds of an input record, so that no file can claim more than about a gigabyte of
/// memory: its size, its number of lines, the length of one line (a PEER or COSMOS file holds
/// a few values a line, a one-line export of a whole record some megabytes per million
/// values), and the values a record made by resampling may hold.
inline constexpr std::uintmax_t kMaxInputBytes = std::uintmax_t{1} << 29;  // 512 MiB
inline constexpr std::size_t kMaxInputLines = std::size_t{1} << 24;
inline constexpr std::size_t kMaxInputLineLength = std::size_t{1} << 20;  // 1 MiB
inline constexpr std::size_t kMaxResampledValues = std::size_t{1} << 24;

/// What the command line asks for.
struct Options {
  std::string input;                  ///< the database record
  std::string output;                 ///< the record file to write
  std::optional<Format> format;       ///< nothing: detected from the header
  Unit units = Unit::kGal;            ///< of the values written
  std::optional<Unit> from_units;     ///< of the input's values, for a file that does not tell
  std::optional<double> dt;           ///< s, of a one-column text file
  std::string frag;                   ///< empty: the input's component, else "ACC"
  bool window = false;                ///< cut to the values around the strong motion
  std::optional<double> resample_dt;  ///< s, the new time step
  bool baseline = false;              ///< remove the least-squares straight line
  std::optional<double> taper;        ///< s of cosine taper at both ends
  bool idt_lines = false;             ///< also print the lines of vem-yx.idt
  /// The most values the record file holds, kMaxRecordValues (vem-yx's) to kLargestMaxValues
  /// (the companions'): a longer record is refused, or cut to it by --window.
  std::size_t max_values = kMaxRecordValues;
};

/// A converted record: the record file's contents and what the summary tells of them.
struct ConvertedRecord {
  Format format = Format::kText;
  std::size_t points_in = 0;   ///< values the input holds
  std::vector<double> values;  ///< the values written
  double time_step = 0.0;      ///< s
  Unit unit = Unit::kGal;      ///< of `values`
  std::string title;           ///< the record file's first line: source and every step taken
  std::string frag;
  std::string note;         ///< after the frag on its line: the input's station and component
  double start_time = 0.0;  ///< s, of the first value kept, in the record before the window
  /// Arias intensity (m/s) of the whole record in the unit written, before any step that
  /// changes it: the share the values written keep is told against it.
  double arias_before = 0.0;
  std::string idt_lines;  ///< the lines of vem-yx.idt that run the record file
};

/// Reads `options.input` and converts it as the options ask. Throws common::Refusal: a file
/// that cannot be read (kExitFileFault), an input that cannot be read as its layout says or
/// used as asked (kExitBadInput, naming the file and the line), options that contradict the
/// input (kExitUsage).
ConvertedRecord analyse(const Options& options);

/// The record file of `record`: title, frag line, one value a line in E15.7.
std::string record_file_text(const ConvertedRecord& record);

/// Writes the record file at `path`, replacing an older file only when complete. Throws a
/// common::Refusal with kExitFileFault when it cannot be written.
void write_record_file(const ConvertedRecord& record, const std::filesystem::path& path);

/// The one line that tells what was converted: layout, points in and out, step, unit, peak and
/// the Arias intensity kept.
std::string summary_line(const ConvertedRecord& record);

/// Runs vem-yx-record with the command-line arguments `args` (without the program's name):
/// reads the input record, converts it and writes the record file; the summary line (and the
/// lines to paste into vem-yx.idt) go to `out`, notes to `err`. Returns the exit status of a
/// conversion done (or of --help, --version); every refusal is a common::Refusal.
int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace record
