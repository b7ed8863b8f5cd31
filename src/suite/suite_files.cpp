#include "suite/suite_files.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/text_input.h"
#include "suite/companions.h"
#include "suite/run_folder.h"
#include "suite/statistics.h"

namespace suite {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> split_csv(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    if (comma == std::string::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

bool parse_number(const std::string& text, double& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  const auto result = std::from_chars(first, last, value);
  return result.ec == std::errc() && result.ptr == last;
}

/// The lines of a CSV file after its header, which must be `header`.
std::vector<std::string> csv_rows(const fs::path& path, const std::string& header) {
  std::string text;
  if (!read_whole_file(path, text)) throw Error(path.string() + ": cannot be read");
  std::istringstream in(text);
  common::LineReader reader(in);
  std::string line;
  if (!reader.next_line(line) || line != header) {
    throw Error(path.string() + ":1: the header is not \"" + header + "\"");
  }
  std::vector<std::string> rows;
  while (reader.next_line(line)) rows.push_back(line);
  return rows;
}

[[noreturn]] void row_error(const fs::path& path, std::size_t row, const std::string& what) {
  throw Error(path.string() + ":" + std::to_string(row + 2) + ": " + what);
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

void write_plan(std::ostream& out, const std::vector<PlannedRun>& runs) {
  out << "run,record,frag,scale\n";
  for (const auto& run : runs) {
    out << run.folder << ',' << run.motion.record << ',' << run.motion.frag << ','
        << run.motion.scale_text << '\n';
  }
}

std::vector<PlannedRun> read_plan(std::istream& in, const std::string& name) {
  common::LineReader reader(in);
  std::string line;
  if (!reader.next_line(line) || line != "run,record,frag,scale") {
    throw Error(name + ":1: the header is not \"run,record,frag,scale\"");
  }
  std::vector<PlannedRun> runs;
  int number = 1;
  while (reader.next_line(line)) {
    ++number;
    const auto fields = split_csv(line);
    PlannedRun run;
    if (fields.size() != 4 || fields[0].empty() || fields[0].find('/') != std::string::npos ||
        fields[0] == "." || fields[0] == ".." || fields[1].empty() || fields[2].empty() ||
        fields[2].size() > 5 || !common::parse_real(fields[3], run.motion.scale)) {
      throw Error(name + ":" + std::to_string(number) + ": not a row \"run,record,frag,scale\"");
    }
    run.folder = fields[0];
    run.motion.record = fields[1];
    run.motion.frag = fields[2];
    run.motion.scale_text = fields[3];
    run.motion.line = number;
    runs.push_back(run);
  }
  if (runs.empty()) throw Error(name + ": no runs");
  return runs;
}

std::string message_text(const std::string& program, int exit_status, const std::string& console) {
  std::string text = program + " ended with exit status " + std::to_string(exit_status) + ":\n";
  text += console;
  if (!console.empty() && console.back() != '\n') text += '\n';
  return text;
}

RunResult read_run_result(const std::filesystem::path& folder, bool equivalent_linear) {
  RunResult result;
  std::string message;
  if (read_whole_file(folder / kMessageFile, message)) {
    result.exit_status = status_of_message(message);
    if (!result.exit_status) {
      throw Error((folder / kMessageFile).string() +
                  ":1: not a line \"PROGRAM ended with exit status N:\"");
    }
    // vem-yx-eql's exit status 6: every file written, the iteration not converged.
    if (equivalent_linear && program_ended(message, kEqlProgram) == 6) result.converged = "0";
    return result;
  }
  const fs::path motion =
      equivalent_linear ? folder / kEqlFolder / kMotionFolder : folder / kMotionFolder;
  const fs::path summary = motion / "summary.csv";
  std::error_code ec;
  if (!fs::exists(summary, ec)) return result;  // not run

  const auto summary_rows = csv_rows(summary, "quantity,value");
  for (std::size_t i = 0; i < summary_rows.size(); ++i) {
    const auto fields = split_csv(summary_rows[i]);
    if (fields.size() != 2) row_error(summary, i, "not a row \"quantity,value\"");
    if (fields[0] == "pga_input") result.pga_input = fields[1];
    if (fields[0] == "pga_surface") result.pga_surface = fields[1];
  }
  if (result.pga_input.empty() || result.pga_surface.empty()) {
    throw Error(summary.string() + ": no pga_input or pga_surface row");
  }

  const fs::path spectra = motion / "spectra.csv";
  const auto rows = csv_rows(spectra, "period_s,damping,psa_input,psa_surface,ratio");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto fields = split_csv(rows[i]);
    double period = 0.0;
    double damping = 0.0;
    SpectrumRow row;
    if (fields.size() != 5 || !parse_number(fields[0], period) ||
        !parse_number(fields[1], damping) || !parse_number(fields[2], row.psa_input) ||
        !parse_number(fields[3], row.psa_surface) || !parse_number(fields[4], row.ratio)) {
      row_error(spectra, i, "not a row of five numbers");
    }
    if (std::abs(damping - kSuiteDamping) > 1e-9) continue;
    row.period_text = fields[0];
    result.spectra.push_back(row);
  }
  if (result.spectra.empty()) throw Error(spectra.string() + ": no rows at 5 % damping");
  result.exit_status = 0;
  if (equivalent_linear) result.converged = "1";
  return result;
}

void write_runs(std::ostream& out, const std::vector<PlannedRun>& plan,
                const std::vector<RunResult>& results) {
  out << "run,record,frag,scale,exit_status,pga_input,pga_surface,converged\n";
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const auto& run = plan[i];
    const auto& result = results[i];
    out << run.folder << ',' << run.motion.record << ',' << run.motion.frag << ','
        << run.motion.scale_text << ','
        << (result.exit_status ? std::to_string(*result.exit_status) : "") << ','
        << result.pga_input << ',' << result.pga_surface << ',' << result.converged << '\n';
  }
}

int write_spectra(std::ostream& out, const std::vector<PlannedRun>& plan,
                  const std::vector<RunResult>& results) {
  std::vector<std::size_t> used;
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (results[i].exit_status == 0) used.push_back(i);
  }
  out << "period_s,mean_ratio,median_ratio,ln_std_ratio,median_psa_input,median_psa_surface,n\n";
  if (used.empty()) return 0;
  const auto& first = results[used.front()].spectra;
  for (const std::size_t i : used) {
    const auto& rows = results[i].spectra;
    bool same = rows.size() == first.size();
    for (std::size_t k = 0; same && k < rows.size(); ++k) {
      same = rows[k].period_text == first[k].period_text;
    }
    if (!same) {
      throw Error(plan[i].folder + ": its periods differ from those of " +
                  plan[used.front()].folder + "; a suite needs the same periods in every run");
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

std::string number_text(double value) {
  if (!std::isfinite(value)) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

}  // namespace suite
