// Reading the run's text input: whole lines, fixed columns and free-format groups of values.
#pragma once

#include <initializer_list>
#include <istream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace common {

/// Line-by-line reading of a text stream. A carriage return that ends a line (files written
/// on other systems) is never part of the line.
class LineReader {
 public:
  explicit LineReader(std::istream& in) : in_(in) {}
  /// The next whole line; false at the end of the text or when the stream cannot be read.
  bool next_line(std::string& line);
  /// Positions the reader at the first line again.
  void rewind();

 private:
  std::istream& in_;
};

/// Columns `first` .. `first + count - 1` (counted from 1) of `line`, blank-filled where the
/// line is shorter.
std::string columns(std::string_view line, int first, int count);

/// The lines of `text`, each without its line end and a carriage return before it; they point
/// into `text`.
std::vector<std::string_view> line_views(std::string_view text);

/// A value to be read: integers are read into an int, reals into a double.
using FreeTarget = std::variant<int*, double*>;

enum class FreeRead {
  kOk,         ///< Every target has been given its value (or left as it was by an empty item).
  kEndOfText,  ///< The text ended before the group was complete.
  kBadValue,   ///< An item is not a value of its target's kind.
};

/// Free-format read of one group of values, from the next line on: items are separated by
/// blanks, commas or line ends, where blanks and line ends around one comma make one
/// separator (so a comma that opens a continuation line separates, like a comma after a
/// blank); blank lines are passed over; an empty item (a comma that opens the group, or a
/// comma right after another separator's comma) leaves its target unchanged; the rest of the
/// line that completes the group is ignored. Reals may have a point, an E or D exponent, or
/// neither; an overflowing or non-finite real and an integer beyond 32 bits are bad values. Targets
/// before a bad item or the end of the text may already hold their new values.
FreeRead read_free(LineReader& in, std::initializer_list<FreeTarget> targets);

/// Parses one free-format item. False when it is not a value of the target's kind.
bool parse_integer(std::string_view item, int& value);
bool parse_real(std::string_view item, double& value);

}  // namespace common
