#include "common/companion_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>

#include "common/exit_status.h"
#include "common/fields.h"
#include "common/run_file_reader.h"
#include "common/run_files.h"
#include "common/stop.h"
#include "common/text_input.h"

namespace common {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void complain(const std::string& name, int line, const std::string& what) {
  throw BadRunFile(name + ", line " + std::to_string(line) + ": " + what);
}

/// The next line of `in` (line `number` of `name`), read no further than the longest line a
/// run file may hold: a file of one endless line costs no more memory than that.
bool next_line(std::istream& in, std::string& line, const std::string& name, int number) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  bool any = false;
  for (;;) {
    const auto c = buffer == nullptr ? std::char_traits<char>::eof() : buffer->sbumpc();
    if (std::char_traits<char>::eq_int_type(c, std::char_traits<char>::eof())) {
      in.setstate(std::ios::eofbit);
      break;
    }
    any = true;
    if (c == '\n') break;
    if (line.size() == kMaxLineLength)
      complain(name, number, "is longer than " + std::to_string(kMaxLineLength) + " characters");
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

void append_number(std::string& out, double value, int significant) {
  if (!std::isfinite(value)) return;
  char text[64];
  // As printf's "%.Ng" writes it, without its cost: most of a companion's text is numbers.
  const auto result =
      significant == kShortestDigits
          ? std::to_chars(text, text + sizeof text, value)
          : std::to_chars(text, text + sizeof text, value, std::chars_format::general, significant);
  out.append(text, result.ptr);
}

}  // namespace

std::string csv_number(double value, int significant) {
  std::string text;
  append_number(text, value, significant);
  return text;
}

CsvWriter::CsvWriter(std::string_view header, int significant)
    : text_(header), significant_(significant) {
  text_ += '\n';
}

void CsvWriter::separate() {
  if (row_started_) text_ += ',';
  row_started_ = true;
}

CsvWriter& CsvWriter::number(double value) {
  separate();
  append_number(text_, value, significant_);
  return *this;
}

CsvWriter& CsvWriter::integer(long long value) {
  separate();
  text_ += std::to_string(value);
  return *this;
}

CsvWriter& CsvWriter::text(std::string_view value) {
  separate();
  text_ += value;
  return *this;
}

CsvWriter& CsvWriter::empty() {
  separate();
  return *this;
}

CsvWriter& CsvWriter::end_row() {
  text_ += '\n';
  row_started_ = false;
  return *this;
}

std::optional<double> CsvTable::optional_number(const CsvRow& row, std::size_t i) const {
  if (i >= row.fields.size() || row.fields[i].empty()) return std::nullopt;
  const std::string& text = row.fields[i];
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    complain(name, row.line, common::quoted(text) + " is not a number");
  return value;
}

double CsvTable::number(const CsvRow& row, std::size_t i) const {
  const std::optional<double> value = optional_number(row, i);
  if (!value) complain(name, row.line, "field " + std::to_string(i + 1) + " is empty");
  return *value;
}

const std::string& CsvTable::field(const CsvRow& row, std::size_t i) const {
  if (i >= row.fields.size())
    complain(name, row.line,
             "has " + std::to_string(row.fields.size()) + " fields, not " + std::to_string(i + 1));
  return row.fields[i];
}

CsvTable read_csv(const std::filesystem::path& path, std::string_view header) {
  const std::string name = path.lexically_normal().string();
  // Looked at before it is opened: opening a pipe or a device could wait for ever.
  std::error_code error;
  const fs::file_type type = fs::status(path, error).type();
  if (type != fs::file_type::regular && type != fs::file_type::not_found)
    refuse(kExitFileFault, name + ": cannot be read (it is not a plain file)");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BadRunFile(name + ": cannot be read");
  return read_csv(in, name, header);
}

CsvTable read_csv(std::istream& in, std::string name, std::string_view header) {
  CsvTable table;
  table.name = std::move(name);
  std::string line;
  if (!next_line(in, line, table.name, 1) || line != header)
    complain(table.name, 1, "the header is not \"" + std::string(header) + "\"");
  for (int number = 2; next_line(in, line, table.name, number); ++number) {
    if (line.empty()) continue;
    CsvRow row;
    row.line = number;
    for (std::size_t start = 0;;) {
      const std::size_t end = line.find(',', start);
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

std::vector<std::vector<double>> read_iterations_numbers(const std::filesystem::path& path) {
  // The file's first bytes tell the layout before sublayers from today's; anything else is read
  // as today's, whose reader then names what is wrong. Both give their first eight columns.
  const std::string before(kIterationsHeaderWithoutSublayer);
  std::string start(before.size() + 2, '\0');
  std::error_code error;
  if (fs::status(path, error).type() == fs::file_type::regular) {
    std::ifstream in(path, std::ios::binary);
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
  }
  if (start.starts_with(before + "\n") || start.starts_with(before + "\r\n") || start == before)
    return read_csv_numbers(path, before);
  std::vector<std::vector<double>> rows = read_csv_numbers(path, kIterationsHeader);
  const std::size_t columns = std::count(before.begin(), before.end(), ',') + 1;
  const std::size_t written =
      std::count(kIterationsHeader.begin(), kIterationsHeader.end(), ',') + 1;
  for (std::vector<double>& row : rows) {
    if (row.size() != written)
      throw BadRunFile(path.string() + ": a row without " + std::to_string(written) + " fields");
    row.resize(columns);
  }
  return rows;
}

std::string read_text_file(const std::filesystem::path& path, const std::string& what,
                           std::size_t largest) {
  const std::string shown = what + " " + common::quoted(path.string());
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) refuse(kExitBadInput, shown + " does not exist");
  if (!std::filesystem::is_regular_file(status))
    refuse(kExitFileFault, "cannot read " + shown + ": it is not a plain file");
  const auto too_large = [&] {
    refuse(kExitBadInput, shown + " is larger than " + std::to_string(largest >> 20) + " MiB");
  };
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size > largest) too_large();
  std::string text;
  try {
    InputFile file;
    if (!file.open(path, what, "cannot read " + shown))
      refuse(kExitFileFault, "cannot read " + shown);
    char buffer[1 << 14];
    // A file that grows while it is read is held to the same bound.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
      text.append(buffer, static_cast<std::size_t>(file.gcount()));
      if (text.size() > largest) too_large();
    }
  } catch (const Stop& stop) {
    refuse(stop.code == kStopFileFault ? kExitFileFault : kExitBadInput,
           stop.code == kStopFileFault ? "cannot read " + shown : console_text(stop.what()));
  }
  return text;
}

std::vector<std::string> read_text_lines(const std::filesystem::path& path, const std::string& what,
                                         std::size_t largest) {
  const std::string text = read_text_file(path, what, largest);
  std::vector<std::string> lines;
  for (const std::string_view line : line_views(text)) lines.emplace_back(line);
  return lines;
}

bool valid_frag(std::string_view frag) {
  if (frag.empty() || frag.size() > 5) return false;
  for (const char c : frag)
    if (c <= ' ' || c > '~') return false;
  return true;
}

std::string record_layout(std::string_view title, std::string_view frag, std::string_view note,
                          std::span<const double> values, RecordValues layout) {
  const std::string key = a_field(frag, 5);
  std::string text;
  text.reserve(16 * values.size() + title.size() + note.size() + 16);
  // vem-yx takes the first line whose columns 1-5 equal the frag: never the title. A frag
  // holds no blank, so a blank in column 2 after the mark tells them apart.
  if (a_field(title, 5) == key) text += "# ";
  text += title;
  text += '\n';
  text += key;
  text += note;
  text += '\n';
  for (const double value : values) {
    if (layout == RecordValues::kEField)
      append_e_field(text, std::fabs(value) < 1e-99 ? 0.0 : value, 15, 7);
    else
      append_number(text, value, 10);
    text += '\n';
  }
  return text;
}

}  // namespace common
