// Reading keyed sections of the input data file while keeping track of the lines they span.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "common/text_input.h"
#include "run/load_run.h"

namespace eql {

/// Lines of the input text, counted from 0, that a section spans (key line to last line read).
struct LineSpan {
  std::size_t first = 0;
  std::size_t last = 0;
};

/// The text as a stream read line by line from where a section starts, with the line each read
/// has reached. The sections are found through the index of the text's keys, never by
/// scanning it again.
class SectionReader {
 public:
  /// `sections`: the index of `text`.
  SectionReader(const std::string& text, const run::InputSections& sections)
      : text_(text), sections_(sections), stream_(text), lines_(stream_) {}

  /// Leaves the reader on the line after the key line of the section `key`; false when the
  /// text has no such section.
  bool find(std::string_view key) {
    const std::optional<std::size_t> line = sections_.key_line(key);
    if (!line) return false;
    const std::string_view body = *sections_.body(text_, key);
    go_to(static_cast<std::streamoff>(body.data() - text_.data()));
    key_line_ = *line;
    return true;
  }

  bool next_line(std::string& line) { return lines_.next_line(line); }

  bool skip_line() {
    std::string ignored;
    return lines_.next_line(ignored);
  }

  common::FreeRead read(std::initializer_list<common::FreeTarget> targets) {
    return common::read_free(lines_, targets);
  }

  /// The position of the next read, to read the same group again.
  std::streampos position() {
    if (stream_.eof()) return static_cast<std::streamoff>(text_.size());
    return stream_.tellg();
  }
  void go_to(std::streampos position) {
    stream_.clear();
    stream_.seekg(position);
  }

  /// The key line of the last find.
  std::size_t key_line() const { return key_line_; }
  /// The number of lines read so far.
  std::size_t lines_read() { return lines_before_position(); }
  /// The lines the section has spanned so far.
  LineSpan span() {
    const std::size_t read = lines_before_position();
    return {key_line_, read == 0 ? 0 : read - 1};
  }

 private:
  std::size_t lines_before_position() {
    const auto end = static_cast<std::size_t>(static_cast<std::streamoff>(position()));
    const auto stop = text_.begin() + static_cast<std::ptrdiff_t>(std::min(end, text_.size()));
    std::size_t count = static_cast<std::size_t>(std::count(text_.begin(), stop, '\n'));
    // The last line of a text that does not end in a line end counts once it is read.
    if (end >= text_.size() && !text_.empty() && text_.back() != '\n') ++count;
    return count;
  }

  const std::string& text_;
  const run::InputSections& sections_;
  std::istringstream stream_;
  common::LineReader lines_;
  std::size_t key_line_ = 0;
};

}  // namespace eql
