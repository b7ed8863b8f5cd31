// What the readers of the output run files share: the line reader that words their complaints.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/fields.h"
#include "common/text_input.h"

namespace common {

/// An output run file that does not have the layout vem-yx writes. `what()` is one line that
/// names the file, the line number where it applies, and what is wrong.
struct BadRunFile : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The width of every real field of the output run files (E15.7).
inline constexpr int kRunFileFieldWidth = 15;

inline std::string_view trim_right(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

inline std::string_view trim(std::string_view text) {
  text = trim_right(text);
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

/// Reads the lines of one output run file and words its complaints as BadRunFile.
class RunFileLines {
 public:
  RunFileLines(std::istream& in, std::string_view name) : reader_(in), name_(name) {}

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
        std::string_view(line).substr(static_cast<std::size_t>(first - 1), kRunFileFieldWidth);
    double value = 0.0;
    if (!parse_e_field(field, value))
      refuse(std::string(word) + " (characters " + std::to_string(first) + "-" +
             std::to_string(first + kRunFileFieldWidth - 1) + ") is not a number in the layout " +
             "0.1234567E+01: \"" + std::string(field) + "\"");
    return value;
  }

  /// The integer at characters 1..width must be `expected`.
  void expect_number(const std::string& line, int width, int expected, const char* word) const {
    const std::string_view field =
        std::string_view(line).substr(0, static_cast<std::size_t>(width));
    int value = 0;
    if (!parse_integer(trim(field), value))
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
  LineReader reader_;
  std::string name_;
  int number_ = 0;
};

}  // namespace common
