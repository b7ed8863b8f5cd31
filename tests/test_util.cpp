/*
 * Moves whole files and record values between disk and memory for the tests; `record_values`
 * parses in memory what `read_file` returns.
 */
#include "test_util.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_util {

std::string damaged(const std::string& text,
                    const std::function<void(std::vector<std::string>&)>& change) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  change(lines);
  std::string out;
  // Each line gets a newline back, so "a\nb" returns as "a\nb\n" even when `change` does nothing.
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

bool make_full_device(const std::filesystem::path& path) {
  // `mknod` also fails if `path` already exists, so that gives false too.
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}

std::filesystem::path data_dir() { return VEMYX_TEST_DATA; }

std::vector<double> record_values(const std::filesystem::path& path) {
  std::istringstream in(read_file(path));
  std::string line;
  // The two header lines go first, since extraction stops at the first token that is not a number.
  std::getline(in, line);
  std::getline(in, line);
  std::vector<double> values;
  double value = 0.0;
  while (in >> value) values.push_back(value);
  return values;
}

}  // namespace testing_util
