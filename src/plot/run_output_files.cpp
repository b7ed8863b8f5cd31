#include "plot/run_output_files.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "common/run_files.h"
#include "common/text_input.h"

namespace plot {

namespace {

constexpr std::string_view kSpectrumHeader = "  No., Freq., Period., Amp., F.Amp., P.Amp., Phase";
constexpr std::string_view kLayerHeading = " / No., H, rho, Vels, hh, Z[(i)-(i+1)],N.Period /";
constexpr std::string_view kResponseHeading =
    " Freq., Period, omg,         A1/An, AB1/ABn, AccB, AccS";

// The lines the record reader leaves in the spectrum file when it stops the run.
constexpr std::string_view kRecordFailureLines[] = {"** Read error occurs **",
                                                    "** Frag do not exit or Data do not exit **"};

constexpr int kFieldWidth = 15;
constexpr int kSpectrumRowLength = 107;  // I5 and six E15.7, each after ", "
constexpr int kLayerRowLength = 93;      // I3 and six E15.7
constexpr int kResponseRowLength = 111;  // seven E15.7, the first six each followed by ","

std::string_view trim_right(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view trim(std::string_view text) {
  text = trim_right(text);
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

/// Reads the lines of one file and words its complaints.
class FileLines {
 public:
  FileLines(std::istream& in, std::string_view name) : reader_(in), name_(name) {}

  /// The next line without trailing blanks; false at the end of the file.
  bool next(std::string& line) {
    if (!reader_.next_line(line)) return false;
    ++number_;
    line.resize(trim_right(line).size());
    return true;
  }

  [[noreturn]] void refuse(const std::string& what) const {
    throw BadRunFile(name_ + ", line " + std::to_string(number_) + ": " + what);
  }

  [[noreturn]] void refuse_file(const std::string& what) const {
    throw BadRunFile(name_ + " " + what);
  }

  void expect_length(const std::string& line, int length, const char* row_kind) const {
    if (static_cast<int>(line.size()) != length)
      refuse(std::string(row_kind) + " has " + std::to_string(length) + " characters, this line " +
             std::to_string(line.size()));
  }

  /// The text at characters first..first+count-1 (counted from 1) must be `expected`.
  void expect_text(const std::string& line, int first, std::string_view expected) const {
    if (std::string_view(line).substr(static_cast<std::size_t>(first - 1), expected.size()) !=
        expected)
      refuse("expected \"" + std::string(expected) + "\" at character " + std::to_string(first));
  }

  double real_at(const std::string& line, int first, const char* word) const {
    const std::string_view field =
        std::string_view(line).substr(static_cast<std::size_t>(first - 1), kFieldWidth);
    double value = 0.0;
    if (!parse_e_field(field, value))
      refuse(std::string(word) + " (characters " + std::to_string(first) + "-" +
             std::to_string(first + kFieldWidth - 1) + ") is not a number in the layout " +
             "0.1234567E+01: \"" + std::string(field) + "\"");
    return value;
  }

  /// The integer at characters 1..width must be `expected`.
  void expect_number(const std::string& line, int width, int expected, const char* word) const {
    const std::string_view field =
        std::string_view(line).substr(0, static_cast<std::size_t>(width));
    int value = 0;
    if (!common::parse_integer(trim(field), value))
      refuse(std::string(word) + " (characters 1-" + std::to_string(width) +
             ") is not a whole number: \"" + std::string(field) + "\"");
    if (value != expected)
      refuse(std::string(word) + " is " + std::to_string(value) + " where " +
             std::to_string(expected) + " comes next");
  }

  /// True when every line left is blank.
  bool only_blank_lines_left() {
    std::string line;
    while (next(line))
      if (!line.empty()) return false;
    return true;
  }

 private:
  common::LineReader reader_;
  std::string name_;
  int number_ = 0;
};

}  // namespace

bool parse_e_field(std::string_view field, double& value) {
  // Right-aligned in its field: blanks only on the left.
  if (field.empty() || field.back() == ' ') return false;
  const std::string_view text = field.substr(field.find_first_not_of(' '));
  if (text == "NaN") {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (text == "Infinity" || text == "-Infinity") {
    value = (text[0] == '-' ? -1.0 : 1.0) * std::numeric_limits<double>::infinity();
    return true;
  }
  std::size_t i = text.starts_with('-') ? 1 : 0;
  const auto is_digit = [&](std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
  };
  if (text.substr(i, 2) != "0.") return false;
  std::string number(text.substr(0, i + 9));
  for (std::size_t d = i + 2; d < i + 9; ++d)
    if (!is_digit(d)) return false;
  i += 9;
  std::size_t exponent_digits = 3;
  if (i < text.size() && text[i] == 'E') {
    ++i;
    exponent_digits = 2;
  }
  if (i >= text.size() || (text[i] != '+' && text[i] != '-')) return false;
  if (text.size() != i + 1 + exponent_digits) return false;
  for (std::size_t d = i + 1; d < text.size(); ++d)
    if (!is_digit(d)) return false;
  number += 'e';
  number += text.substr(i);
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  return result.ec == std::errc() && result.ptr == number.data() + number.size();
}

std::vector<SpectrumRow> read_spectrum_file(std::istream& in) {
  FileLines lines(in, common::kSpectrumFileName);
  std::string line;
  if (!lines.next(line)) lines.refuse_file("is empty: run vem-yx in this folder first");
  for (const std::string_view failure : kRecordFailureLines)
    if (trim(line) == failure)
      lines.refuse("the file holds the record reader's message \"" + std::string(failure) +
                   "\": the last run of vem-yx stopped before its analyses");
  if (line != trim_right(kSpectrumHeader))
    lines.refuse("not the header \"" + std::string(kSpectrumHeader) + "\"");

  std::vector<SpectrumRow> rows;
  while (lines.next(line)) {
    if (line.empty()) {
      if (lines.only_blank_lines_left()) break;
      lines.refuse("a blank line between rows");
    }
    lines.expect_length(line, kSpectrumRowLength, "a row");
    SpectrumRow row;
    row.number = static_cast<int>(rows.size()) + 1;
    lines.expect_number(line, 5, row.number, "No.");
    double* const values[] = {&row.frequency,         &row.period, &row.series_amplitude,
                              &row.fourier_amplitude, &row.power,  &row.phase};
    const char* const words[] = {"Freq.", "Period.", "Amp.", "F.Amp.", "P.Amp.", "Phase"};
    for (int j = 0; j < 6; ++j) {
      lines.expect_text(line, 6 + 17 * j, ", ");
      *values[j] = lines.real_at(line, 8 + 17 * j, words[j]);
    }
    rows.push_back(row);
  }
  if (rows.empty()) lines.refuse_file("has its header but no rows");
  return rows;
}

ResponseFile read_response_file(std::istream& in) {
  FileLines lines(in, common::kResponseFileName);
  std::string line;
  if (!lines.next(line)) lines.refuse_file("is empty: run vem-yx in this folder first");
  if (line != trim_right(kLayerHeading))
    lines.refuse("not the layer-table heading \"" + std::string(kLayerHeading) + "\"");

  ResponseFile file;
  for (;;) {
    if (!lines.next(line))
      lines.refuse_file("ends before the heading of its response table \"" +
                        std::string(kResponseHeading) + "\"");
    if (line == trim_right(kResponseHeading)) break;
    lines.expect_length(line, kLayerRowLength, "a layer row");
    LayerRow layer;
    layer.number = static_cast<int>(file.layers.size()) + 1;
    lines.expect_number(line, 3, layer.number, "No.");
    double* const values[] = {&layer.thickness,     &layer.density,         &layer.velocity,
                              &layer.damping_ratio, &layer.impedance_ratio, &layer.natural_period};
    const char* const words[] = {"H", "rho", "Vels", "hh", "Z[(i)-(i+1)]", "N.Period"};
    for (int j = 0; j < 6; ++j) *values[j] = lines.real_at(line, 4 + kFieldWidth * j, words[j]);
    file.layers.push_back(layer);
  }
  if (file.layers.empty()) lines.refuse("the layer table has no rows");

  while (lines.next(line)) {
    if (line.empty()) {
      if (lines.only_blank_lines_left()) break;
      lines.refuse("a blank line between rows");
    }
    lines.expect_length(line, kResponseRowLength, "a response row");
    ResponseRow row;
    double* const values[] = {&row.frequency,
                              &row.period,
                              &row.omega,
                              &row.amplification,
                              &row.sum_amplification,
                              &row.input_amplitude,
                              &row.surface_amplitude};
    const char* const words[] = {"Freq.", "Period", "omg", "A1/An", "AB1/ABn", "AccB", "AccS"};
    for (int j = 0; j < 7; ++j) {
      *values[j] = lines.real_at(line, 1 + 16 * j, words[j]);
      if (j < 6) lines.expect_text(line, 16 + 16 * j, ",");
    }
    file.rows.push_back(row);
  }
  if (file.rows.empty()) lines.refuse_file("has its layer table but no response rows");
  return file;
}

}  // namespace plot
