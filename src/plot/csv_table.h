// The CSV files that companions write beside the run (one header line, `,` separators), as the
// plots read them.
#pragma once

#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plot {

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
};

/// Reads `path`, whose first line must be `header` exactly (a line may end in CR LF); blank
/// lines are left out. A file that cannot be read or has another header is a BadRunFile.
CsvTable read_csv(const std::filesystem::path& path, std::string_view header);
/// As above from `in`, opened already, named `name` in complaints.
CsvTable read_csv(std::istream& in, std::string name, std::string_view header);

/// The rows of read_csv() with every field a number.
std::vector<std::vector<double>> read_csv_numbers(const std::filesystem::path& path,
                                                  std::string_view header);

}  // namespace plot
