#include "suite/suite_files.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/companion_files.h"
#include "common/run_file_reader.h"
#include "common/text_input.h"
#include "suite/companions.h"
#include "suite/run_folder.h"
#include "suite/statistics.h"

namespace suite {

namespace {

namespace fs = std::filesystem;

/// A CSV file of a run folder, its header checked; a file that cannot be used is refused.
common::CsvTable read_table(const fs::path& path, std::string_view header) {
  try {
    return common::read_csv(path, header);
  } catch (const common::BadRunFile& bad) {
    unusable(bad.what());
  }
}

[[noreturn]] void row_error(const common::CsvTable& table, const common::CsvRow& row,
                            const std::string& what) {
  unusable(table.name + ", line " + std::to_string(row.line) + ": " + what);
}

/// "PROGRAM ended with exit status N:" -> N.
std::optional<int> status_of_message(const std::string& text) {
  const std::string marker = " ended with exit status ";
  const std::size_t newline = text.find('\n');
  const std::string first = text.substr(0, newline);
  const std::size_t at = first.find(marker);
  if (at == std::string::npos) return std::nullopt;
  int status = 0;
  const char* begin = first.data() + at + marker.size();
  const char* end = first.data() + first.size();
  const auto result = std::from_chars(begin, end, status);
  if (result.ec != std::errc() || result.ptr == begin) return std::nullopt;
  return status;
}

std::optional<int> program_ended(const std::string& text, const std::string& program) {
  if (text.rfind(program + " ended with exit status ", 0) != 0) return std::nullopt;
  return status_of_message(text);
}

}  // namespace

int realization_of_folder(const std::string& folder) {
  const auto plain = [](std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
  };
  const std::size_t slash = folder.find('/');
  if (slash == std::string::npos) return plain(folder) ? 0 : -1;
  const std::string_view head(folder.data(), slash);
  if (head.size() < 2 || head[0] != 'r' || !plain(std::string_view(folder).substr(slash + 1)))
    return -1;
  int number = 0;
  const auto result = std::from_chars(head.data() + 1, head.data() + head.size(), number);
  if (result.ec != std::errc() || result.ptr != head.data() + head.size() || number < 1) return -1;
  return number;
}

void write_plan(std::ostream& out, const std::vector<PlannedRun>& runs) {
  out << common::kPlanHeader << '\n';
  for (const auto& run : runs) {
    out << run.folder << ',' << run.motion.record << ',' << run.motion.frag << ','
        << run.motion.scale_text << '\n';
  }
}

std::vector<PlannedRun> read_plan(std::istream& in, const std::string& name) {
  common::CsvTable table;
  try {
    table = common::read_csv(in, name, common::kPlanHeader);
  } catch (const common::BadRunFile& bad) {
    unusable(bad.what());
  }
  std::vector<PlannedRun> runs;
  for (const common::CsvRow& row : table.rows) {
    const auto& fields = row.fields;
    PlannedRun run;
    if (fields.size() != 4 || realization_of_folder(fields[0]) < 0 || fields[1].empty() ||
        fields[2].empty() || fields[2].size() > 5 ||
        !common::parse_real(fields[3], run.motion.scale)) {
      row_error(table, row, "not a row \"" + std::string(common::kPlanHeader) + "\"");
    }
    run.folder = fields[0];
    run.realization = realization_of_folder(run.folder);
    run.motion.record = fields[1];
    run.motion.frag = fields[2];
    run.motion.scale_text = fields[3];
    run.motion.line = row.line;
    runs.push_back(run);
  }
  if (runs.empty()) unusable(name + ": no runs");
  return runs;
}

std::string message_text(const std::string& program, int exit_status, const std::string& console) {
  std::string text = program + " ended with exit status " + std::to_string(exit_status) + ":\n";
  text += console;
  if (!console.empty() && console.back() != '\n') text += '\n';
  return text;
}

std::filesystem::path results_folder(const std::filesystem::path& run, RunKind kind) {
  if (kind.rvt) return run / common::kRvtFolder;
  return kind.equivalent_linear ? run / common::kEqlFolder / common::kMotionFolder
                                : run / common::kMotionFolder;
}

RunResult read_run_result(const std::filesystem::path& folder, RunKind kind) {
  const bool equivalent_linear = kind.equivalent_linear;
  RunResult result;
  std::string message;
  if (read_whole_file(folder / common::kMessageFile, message)) {
    result.exit_status = status_of_message(message);
    if (!result.exit_status) {
      unusable((folder / common::kMessageFile).string() +
               ":1: not a line \"PROGRAM ended with exit status N:\"");
    }
    // vem-yx-eql's (or vem-yx-rvt's) exit status 6: every file written, the iteration not
    // converged.
    if (equivalent_linear && program_ended(message, kind.rvt ? kRvtProgram : kEqlProgram) == 6)
      result.converged = "0";
    return result;
  }
  const fs::path motion = results_folder(folder, kind);
  const fs::path summary = motion / common::kSummaryFile;
  std::error_code ec;
  if (!fs::exists(summary, ec)) return result;  // not run

  const common::CsvTable summary_table = read_table(summary, common::kSummaryHeader);
  for (const common::CsvRow& row : summary_table.rows) {
    if (row.fields.size() != 2) row_error(summary_table, row, "not a row \"quantity,value\"");
    if (row.fields[0] == "pga_input") result.pga_input = row.fields[1];
    if (row.fields[0] == "pga_surface") result.pga_surface = row.fields[1];
  }
  if (result.pga_input.empty() || result.pga_surface.empty()) {
    unusable(summary.string() + ": no pga_input or pga_surface row");
  }

  const fs::path spectra = motion / common::kMotionSpectraFile;
  const common::CsvTable spectra_table = read_table(spectra, common::kMotionSpectraHeader);
  for (const common::CsvRow& fields : spectra_table.rows) {
    if (fields.fields.size() != 5) row_error(spectra_table, fields, "not a row of five numbers");
    SpectrumRow row;
    double damping = 0.0;
    try {
      row.period = spectra_table.number(fields, 0);
      damping = spectra_table.number(fields, 1);
      row.psa_input = spectra_table.number(fields, 2);
      row.psa_surface = spectra_table.number(fields, 3);
      // An empty ratio is one that is not finite: that of a motion of zeros.
      row.ratio = fields.fields[4].empty() ? std::nan("") : spectra_table.number(fields, 4);
    } catch (const common::BadRunFile&) {
      row_error(spectra_table, fields, "not a row of five numbers");
    }
    if (std::abs(damping - kSuiteDamping) > 1e-9) continue;
    row.period_text = fields.fields[0];
    result.spectra.push_back(row);
  }
  if (result.spectra.empty()) unusable(spectra.string() + ": no rows at 5 % damping");
  double pga_input = 0.0;
  bool finite_ratio = false;
  for (const SpectrumRow& row : result.spectra) finite_ratio |= std::isfinite(row.ratio);
  result.zero_motion =
      !finite_ratio || (common::parse_real(result.pga_input, pga_input) && pga_input == 0.0);
  result.exit_status = 0;
  if (equivalent_linear) result.converged = "1";
  return result;
}

void write_runs(std::ostream& out, const std::vector<PlannedRun>& plan,
                const std::vector<RunResult>& results) {
  bool realizations = false;
  for (const auto& run : plan) realizations |= run.realization > 0;
  out << common::kRunsHeader << (realizations ? ",realization" : "") << '\n';
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const auto& run = plan[i];
    const auto& result = results[i];
    out << run.folder << ',' << run.motion.record << ',' << run.motion.frag << ','
        << run.motion.scale_text << ','
        << (result.exit_status ? std::to_string(*result.exit_status) : "") << ','
        << result.pga_input << ',' << result.pga_surface << ',' << result.converged;
    if (realizations) out << ',' << run.realization;
    out << '\n';
  }
}

int write_spectra(std::ostream& out, const std::vector<PlannedRun>& plan,
                  const std::vector<RunResult>& results) {
  std::vector<std::size_t> used;
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (results[i].used()) used.push_back(i);
  }
  out << common::kSuiteSpectraHeader << '\n';
  if (used.empty()) return 0;
  const auto& first = results[used.front()].spectra;
  for (const std::size_t i : used) {
    const auto& rows = results[i].spectra;
    bool same = rows.size() == first.size();
    for (std::size_t k = 0; same && k < rows.size(); ++k) {
      same = std::abs(rows[k].period - first[k].period) <= kSamePeriod * first[k].period;
    }
    if (!same) {
      unusable(plan[i].folder + ": its periods differ from those of " + plan[used.front()].folder +
               "; a suite needs the same periods in every run");
    }
  }
  std::vector<double> ratios(used.size());
  std::vector<double> psa_input(used.size());
  std::vector<double> psa_surface(used.size());
  for (std::size_t k = 0; k < first.size(); ++k) {
    for (std::size_t j = 0; j < used.size(); ++j) {
      const auto& row = results[used[j]].spectra[k];
      ratios[j] = row.ratio;
      psa_input[j] = row.psa_input;
      psa_surface[j] = row.psa_surface;
    }
    const auto s = period_statistics(ratios, psa_input, psa_surface);
    out << first[k].period_text << ',' << number_text(s.mean_ratio) << ','
        << number_text(s.median_ratio) << ',' << number_text(s.ln_std_ratio) << ','
        << number_text(s.median_psa_input) << ',' << number_text(s.median_psa_surface) << ',' << s.n
        << '\n';
  }
  return static_cast<int>(used.size());
}

std::string number_text(double value) { return common::csv_number(value, common::kSuiteDigits); }

}  // namespace suite
