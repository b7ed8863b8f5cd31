// The files the companions write and read beside a run: folder and file names, CSV headers, the
// one CSV writer and reader, and the record layout that lets a motion become a record again.
// A companion that reads another's files finds their layout here, never in that companion.
#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// Folders the companions make in a run folder (or, for the suite, beside the list).
inline constexpr const char* kMotionFolder = "vem-yx-motion";
inline constexpr const char* kEqlFolder = "vem-yx-eql";
inline constexpr const char* kPlotFolder = "vem-yx-plots";
inline constexpr const char* kSuiteFolder = "vem-yx-suite";
inline constexpr const char* kRvtFolder = "vem-yx-rvt";

// vem-yx-motion/
inline constexpr const char* kInputMotionFile = "input.acc";
inline constexpr const char* kSurfaceMotionFile = "surface.acc";
inline constexpr const char* kMotionSpectraFile = "spectra.csv";
inline constexpr const char* kProfileFile = "profile.csv";
inline constexpr const char* kSummaryFile = "summary.csv";
inline constexpr std::string_view kMotionSpectraHeader =
    "period_s,damping,psa_input,psa_surface,ratio";
inline constexpr std::string_view kProfileHeader =
    "layer,depth_top,depth_mid,pga_top,max_strain_mid,max_stress_mid,sublayer,max_rel_disp_top,"
    "max_rel_vel_top,max_stress_ratio_mid";
inline constexpr std::string_view kSummaryHeader = "quantity,value";

// vem-yx-eql/
inline constexpr const char* kIterationsFile = "iterations.csv";
inline constexpr const char* kCurvesFile = "curves.csv";
/// vem-yx-eql's properties per frequency, in its modes whose properties depend on frequency.
inline constexpr const char* kPropertiesFile = "properties.csv";
inline constexpr std::string_view kIterationsHeader =
    "iteration,layer,strain_eff_pct,g_ratio,damping_pct,gmod,change_pct,limited,sublayer,"
    "gmod_used,damping_used_pct,residual_pct";
/// The header of iterations.csv before sublayers and the properties used, which readers still
/// take.
inline constexpr std::string_view kIterationsHeaderWithoutSublayer =
    "iteration,layer,strain_eff_pct,g_ratio,damping_pct,gmod,change_pct,limited";
inline constexpr std::string_view kCurvesHeader = "layer,strain_pct,g_ratio,damping_pct";
inline constexpr std::string_view kPropertiesHeader = "layer,frequency_hz,g_ratio,damping_pct";

// vem-yx-rvt/ (spectra.csv, profile.csv and summary.csv in vem-yx-motion's layouts)
inline constexpr const char* kFasFile = "fas.csv";
inline constexpr std::string_view kFasHeader = "frequency_hz,fas_input,fas_surface,transfer";
/// The input spectra vem-yx-rvt reads.
inline constexpr std::string_view kFasInputHeader = "frequency_hz,fas";
inline constexpr std::string_view kTargetInputHeader = "period_s,psa";

// vem-yx-suite/
inline constexpr const char* kPlanFile = "motions.csv";
inline constexpr const char* kRunsFile = "runs.csv";
inline constexpr const char* kSuiteSpectraFile = "spectra.csv";
inline constexpr const char* kMessageFile = "message.txt";
inline constexpr const char* kRunScript = "run-folder.sh";
inline constexpr std::string_view kPlanHeader = "run,record,frag,scale";
inline constexpr std::string_view kRunsHeader =
    "run,record,frag,scale,exit_status,pga_input,pga_surface,converged";
inline constexpr std::string_view kSuiteSpectraHeader =
    "period_s,mean_ratio,median_ratio,ln_std_ratio,median_psa_input,median_psa_surface,n";
/// The randomized grounds: one row per computational layer of each realization.
inline constexpr const char* kRealizationsFile = "realizations.csv";
inline constexpr std::string_view kRealizationsHeader =
    "realization,layer,sublayer,depth_top,thickness,vs,density,damping,eps_g,eps_d";
/// The run folders of a suite, one a line, as the recipes for many machines read them.
inline constexpr const char* kFolderListFile = "folders.txt";
/// A randomized study's statistics through the profile and of the amplification.
inline constexpr const char* kProfileStatsFile = "profile_stats.csv";
inline constexpr std::string_view kProfileStatsHeader =
    "depth,median_vs,ln_std_vs,median_pga,ln_std_pga,median_strain,ln_std_strain";
inline constexpr const char* kAmplificationFile = "amplification.csv";
inline constexpr std::string_view kAmplificationHeader = "frequency_hz,median_ratio,ln_std_ratio";

/// The digits of a CSV number. Files made from now on take the shortest text that reads back
/// as the same double; the layouts that users already hold keep the digits they were first
/// written with, so that no stored file and no comparison with one changes.
inline constexpr int kShortestDigits = 0;
inline constexpr int kMotionDigits = 10;  ///< vem-yx-motion's files
inline constexpr int kSuiteDigits = 9;    ///< vem-yx-suite's summaries

/// `value` as a CSV field: with `significant` digits as printf's "%.Ng" writes it, or the
/// shortest round-trip text for kShortestDigits; empty when it is not finite, so that no NaN
/// ever reads as a number.
std::string csv_number(double value, int significant = kShortestDigits);

/// The text of a CSV file: its header line, then rows built field by field.
class CsvWriter {
 public:
  explicit CsvWriter(std::string_view header, int significant = kShortestDigits);

  CsvWriter& number(double value);
  CsvWriter& integer(long long value);
  CsvWriter& text(std::string_view value);
  CsvWriter& empty();
  /// Ends the row begun by the fields since the last end_row().
  CsvWriter& end_row();

  const std::string& str() const { return text_; }

 private:
  void separate();

  std::string text_;
  int significant_;
  bool row_started_ = false;
};

/// One row of a CSV file as read.
struct CsvRow {
  int line = 0;                     ///< its line number in the file, the header being line 1
  std::vector<std::string> fields;  ///< split at every comma, empty fields kept
};

/// The rows of one CSV file. Complaints are common::BadRunFile naming the file and the line.
struct CsvTable {
  std::string name;  ///< the file as the complaints name it
  std::vector<CsvRow> rows;

  /// Field `i` of `row` as a number, all of its text; a missing or empty field or another text
  /// is a complaint.
  double number(const CsvRow& row, std::size_t i) const;
  /// As number(), but an empty or missing field is no value.
  std::optional<double> optional_number(const CsvRow& row, std::size_t i) const;
  /// Field `i` of `row` as text; a missing field is a complaint.
  const std::string& field(const CsvRow& row, std::size_t i) const;
};

/// Reads `path`, whose first line must be `header` exactly (a line may end in CR LF); blank
/// lines are left out. A file that cannot be read, has another header or a line longer than
/// kMaxLineLength is a BadRunFile; one that is there but is no plain file (a folder, a pipe, a
/// device) is refused (Refusal, kExitFileFault) without being opened.
CsvTable read_csv(const std::filesystem::path& path, std::string_view header);
/// As above from `in`, opened already, named `name` in complaints.
CsvTable read_csv(std::istream& in, std::string name, std::string_view header);

/// The rows of read_csv() with every field a number.
std::vector<std::vector<double>> read_csv_numbers(const std::filesystem::path& path,
                                                  std::string_view header);

/// The rows of an iterations.csv with either header (kIterationsHeader, or the one before
/// sublayers), every field a number, each row with the eight columns both have (the sublayer
/// column left off), as read_csv_numbers() reads them.
std::vector<std::vector<double>> read_iterations_numbers(const std::filesystem::path& path);

/// The whole of a text input a companion reads (vem-yx.idt, a list, a periods file), as the
/// run reads its own: only a plain file is read (anything else, a pipe included, is refused
/// with kExitFileFault before it could block), a missing one is refused with kExitBadInput, and
/// so are a file over `largest` bytes and a line over the run's own line cap, so that no input
/// claims more memory than that. `what` names the file in messages ("the periods file").
std::string read_text_file(const std::filesystem::path& path, const std::string& what,
                           std::size_t largest = std::size_t{16} << 20);

/// The lines of read_text_file(); line ends and a carriage return before them are not part of
/// the lines.
std::vector<std::string> read_text_lines(const std::filesystem::path& path, const std::string& what,
                                         std::size_t largest = std::size_t{16} << 20);

/// How the values of a record-layout file are written.
enum class RecordValues {
  kEField,          ///< E15.7, as the databases' converter writes them (below 1e-99: zero)
  kTenSignificant,  ///< "%.10g", as vem-yx-motion writes its motions
};

/// Whether `frag` can name a record: 1 to 5 printable characters, none of them a blank.
bool valid_frag(std::string_view frag);

/// A motion in the layout of a record file, so that it can be the record of another run: the
/// title line (marked "# " when its columns 1–5 would read as the frag), the frag line (the
/// frag blank-filled to 5 columns, then `note` as given), and one value a line.
std::string record_layout(std::string_view title, std::string_view frag, std::string_view note,
                          std::span<const double> values, RecordValues layout);

}  // namespace common
