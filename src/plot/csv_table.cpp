/*
 * Turns comma-separated text into rows of strings, and fields into numbers only when asked. The
 * path overload opens the file and hands its stream to the other, which checks the header before
 * it splits a row. Each row keeps its line number, so a bad field found later can still be
 * located.
 */
#include "plot/csv_table.h"

#include <charconv>
#include <fstream>
#include <system_error>

#include "common/run_file_reader.h"

namespace plot {

namespace {

bool next_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  // getline drops only the line feed, and the binary stream keeps the carriage return, which would
  // otherwise spoil the header match and the last field.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

std::optional<double> CsvTable::optional_number(const CsvRow& row, std::size_t i) const {
  if (i >= row.fields.size() || row.fields[i].empty()) return std::nullopt;
  const std::string& text = row.fields[i];
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing must reach the end of the text: "1.5x" stops at the x and is refused, as is a leading
  // space.
  if (error != std::errc() || end != text.data() + text.size())
    throw common::BadRunFile(name + ", line " + std::to_string(row.line) + ": \"" + text +
                             "\" is not a number");
  return value;
}

double CsvTable::number(const CsvRow& row, std::size_t i) const {
  const std::optional<double> value = optional_number(row, i);
  if (!value)
    throw common::BadRunFile(name + ", line " + std::to_string(row.line) + ": field " +
                             std::to_string(i + 1) + " is empty");
  return *value;
}

CsvTable read_csv(const std::filesystem::path& path, std::string_view header) {
  const std::string name = path.lexically_normal().string();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw common::BadRunFile(name + ": cannot be read");
  return read_csv(in, name, header);
}

CsvTable read_csv(std::istream& in, std::string name, std::string_view header) {
  CsvTable table;
  table.name = std::move(name);
  std::string line;
  if (!next_line(in, line) || line != header)
    throw common::BadRunFile(table.name + ", line 1: the header is not \"" + std::string(header) +
                             "\"");
  // The count advances on blank lines too, so reported numbers match the file.
  for (int number = 2; next_line(in, line); ++number) {
    if (line.empty()) continue;
    CsvRow row;
    row.line = number;
    for (std::size_t start = 0;;) {
      const std::size_t end = line.find(',', start);
      // Without another comma, end is npos and the oversized length is cut at the line's end;
      // "a,,b," gives "a", "", "b", "".
      row.fields.push_back(line.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

std::vector<std::vector<double>> read_csv_numbers(const std::filesystem::path& path,
                                                  std::string_view header) {
  const CsvTable table = read_csv(path, header);
  std::vector<std::vector<double>> rows;
  for (const CsvRow& row : table.rows) {
    std::vector<double> values;
    for (std::size_t i = 0; i < row.fields.size(); ++i) values.push_back(table.number(row, i));
    rows.push_back(std::move(values));
  }
  return rows;
}

}  // namespace plot
