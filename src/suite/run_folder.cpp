#include "suite/run_folder.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "common/companion_files.h"
#include "common/fields.h"
#include "common/folder_writer.h"
#include "common/run_files.h"
#include "common/stop.h"
#include "common/text_input.h"
#include "run/load_run.h"

namespace suite {

namespace {

namespace fs = std::filesystem;

/// One line of a text: its body (without the line end) and its line end ("\n", "\r\n" or
/// nothing for a last line without one), so the text is rebuilt byte for byte.
struct TextLine {
  std::string body;
  std::string end;
};

std::vector<TextLine> split_lines(const std::string& text) {
  std::vector<TextLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    TextLine line;
    if (newline == std::string::npos) {
      line.body = text.substr(start);
      start = text.size();
    } else {
      line.body = text.substr(start, newline - start);
      line.end = "\n";
      start = newline + 1;
    }
    if (!line.body.empty() && line.body.back() == '\r') {
      line.body.pop_back();
      line.end.insert(0, "\r");
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string join_lines(const std::vector<TextLine>& lines) {
  std::string text;
  for (const auto& line : lines) text += line.body + line.end;
  return text;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_blank_line(const std::string& body) {
  for (const char c : body) {
    if (!is_blank(c)) return false;
  }
  return true;
}

/// Replaces columns `first`..`first + count - 1` of `line` by `text` blank-filled to `count`,
/// keeping what stands before and after them.
std::string replace_columns(const std::string& line, int first, int count,
                            const std::string& text) {
  std::string result = common::columns(line, 1, first - 1);
  result += common::a_field(text, count);
  const std::size_t rest = static_cast<std::size_t>(first - 1 + count);
  if (line.size() > rest) return result + line.substr(rest);
  // Nothing followed the field: no trailing blanks either (they are not part of a name).
  return result.substr(0, result.find_last_not_of(' ') + 1);
}

/// The first free-format item of a line, as the record reader takes it: "" for a line that
/// starts with a comma.
std::string first_item(const std::string& body) {
  std::size_t p = 0;
  while (p < body.size() && is_blank(body[p])) ++p;
  std::size_t end = p;
  while (end < body.size() && !is_blank(body[end]) && body[end] != ',') ++end;
  return body.substr(p, end - p);
}

/// The line of `ifrag` in /file_frag/ (the first that is not blank after the key and header
/// lines); refuses when the section is missing or ends before it.
std::size_t ifrag_line(const std::vector<TextLine>& lines, const std::string& input) {
  const std::optional<std::size_t> found = run::InputSections(input).key_line("/file_f");
  if (!found) unusable("the section /file_frag/ is missing");
  std::size_t i = *found + 2;
  while (i < lines.size() && is_blank_line(lines[i].body)) ++i;
  if (i >= lines.size()) unusable("the section /file_frag/ ends before its frag name line");
  return i;
}

}  // namespace

std::string run_folder_name(std::size_t index, std::size_t count, const std::string& frag) {
  std::string number = std::to_string(index + 1);
  const std::size_t width = std::max<std::size_t>(2, std::to_string(count).size());
  if (number.size() < width) number.insert(0, width - number.size(), '0');
  std::string name = number + "-";
  for (const char c : frag) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    name += plain ? c : '_';
  }
  return name;
}

std::string record_copy_name(const std::string& record) {
  const std::string name = fs::path(record).filename().string();
  // Every name a run writes in its folder: vem-yx's files, the companions' folders, the
  // suite's message and run-folder.sh's console capture.
  const std::array<std::string, 9> taken = {
      common::kInputFileName,    common::kEchoFileName, common::kSpectrumFileName,
      common::kResponseFileName, common::kMessageFile,  kScriptConsoleFile,
      common::kMotionFolder,     common::kEqlFolder,    common::kPlotFolder};
  bool fits = !name.empty() && name.size() <= 30 && name != "." && name != "..";
  // A file is written as ".<name>.new" before it replaces <name>.
  for (const auto& t : taken) fits = fits && name != t && name != "." + t + ".new";
  return fits ? name : "record.acc";
}

std::string input_for_motion(const std::string& input, const std::string& record_name,
                             const std::string& frag) {
  auto lines = split_lines(input);
  const auto ends_early = [&] {
    unusable("the section /file_frag/ ends before its frag name line");
  };
  // Key line, header line, then `ifrag` on the first line that is not blank.
  const std::size_t i = ifrag_line(lines, input);
  int ifrag = 0;
  if (!common::parse_integer(first_item(lines[i].body), ifrag) || ifrag <= 0) {
    unusable("a suite needs a record: ifrag of /file_frag/ must be a positive integer");
  }
  // Header line, record file name line, header line, frag name line.
  const std::size_t name_line = i + 2;
  const std::size_t frag_line = i + 4;
  if (frag_line >= lines.size()) ends_early();
  lines[name_line].body = replace_columns(lines[name_line].body, 16, 30, record_name);
  lines[frag_line].body = replace_columns(lines[frag_line].body, 16, 5, frag);
  return join_lines(lines);
}

std::string input_for_rvt(const std::string& input, const Motion& motion) {
  // The input's faults are told as for a record run first.
  input_for_motion(input, "record.acc", motion.frag);
  auto lines = split_lines(input);
  const std::size_t i = ifrag_line(lines, input);
  const std::string& body = lines[i].body;
  const std::size_t first = body.find_first_not_of(" \t");
  const std::size_t end = body.find_first_of(" \t,", first);
  lines[i].body = body.substr(0, first) + "0" + (end == std::string::npos ? "" : body.substr(end));
  // The line's items are the run's whole /rvtin/: the input's would mix with them.
  if (const std::optional<std::size_t> key = run::InputSections(input).key_line("/rvtin/")) {
    std::size_t after = *key + 1;
    while (after < lines.size() && !lines[after].body.starts_with("/")) ++after;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*key),
                lines.begin() + static_cast<std::ptrdiff_t>(after));
  }
  if (!lines.empty() && lines.back().end.empty()) lines.back().end = "\n";
  std::string text = join_lines(lines);
  text += "/rvtin/ the RVT input of line " + std::to_string(motion.line) + " of the suite's list\n";
  text += "     option value\n";
  for (const auto& [name, value] : motion.rvt_items) text += "  " + name + " " + value + "\n";
  return text;
}

bool is_rvt_input(const std::string& input) {
  try {
    const auto lines = split_lines(input);
    return first_item(lines[ifrag_line(lines, input)].body) == "0";
  } catch (const common::Refusal&) {
    return false;
  }
}

std::string scaled_record(const std::string& text, const std::string& frag, double scale) {
  auto lines = split_lines(text);
  const std::string key = common::a_field(frag, 5);
  std::size_t i = 0;
  while (i < lines.size() && common::columns(lines[i].body, 1, 5) != key) ++i;
  for (++i; i < lines.size(); ++i) {
    const std::string item = first_item(lines[i].body);
    double value = 0.0;
    if (item.empty() || !common::parse_real(item, value)) continue;
    std::array<char, 64> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value * scale);
    lines[i].body = "  " + std::string(digits.data(), result.ptr);
  }
  return join_lines(lines);
}

bool read_whole_file(const std::filesystem::path& path, std::string& text) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream contents;
  contents << in.rdbuf();
  if (in.bad()) return false;
  text = contents.str();
  return true;
}

void write_whole_file(const std::filesystem::path& path, const std::string& text) {
  try {
    common::write_whole_file(path, text);
  } catch (const common::Stop&) {
    common::refuse(common::kExitFileFault, path.string() + ": cannot be written");
  }
}

void write_new_suite_file(const std::filesystem::path& path, const std::string& text) {
  if (!common::write_into_new_folder(path, text))
    common::refuse(common::kExitFileFault, path.string() + ": cannot be written");
}

void prepare_run_folder(const std::filesystem::path& folder, const std::string& input,
                        const std::filesystem::path& record_path, const Motion& motion) {
  const std::string copy = record_copy_name(motion.record);
  const std::string run_input = input_for_motion(input, copy, motion.frag);
  std::error_code ec;
  if (!fs::create_directories(folder, ec) || ec) {
    common::refuse(common::kExitFileFault, folder.string() + ": cannot be created");
  }
  write_new_suite_file(folder / common::kInputFileName, run_input);
  std::string record;
  if (!read_whole_file(record_path, record)) return;
  write_new_suite_file(folder / copy, motion.scale == 1.0
                                          ? record
                                          : scaled_record(record, motion.frag, motion.scale));
}

void prepare_rvt_folder(const std::filesystem::path& folder, const std::string& input,
                        const std::filesystem::path& file_path, const Motion& motion) {
  const std::string run_input = input_for_rvt(input, motion);
  std::error_code ec;
  if (!fs::create_directories(folder, ec) || ec) {
    common::refuse(common::kExitFileFault, folder.string() + ": cannot be created");
  }
  write_whole_file(folder / common::kInputFileName, run_input);
  if (motion.rvt_file.empty()) return;
  std::string text;
  if (!read_whole_file(file_path, text)) return;
  write_whole_file(folder / rvt_file_copy_name(motion.rvt_file), text);
}

}  // namespace suite
