#include "common/text_input.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace common {

bool LineReader::next_line(std::string& line) {
  if (!std::getline(in_, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void LineReader::rewind() {
  in_.clear();
  in_.seekg(0);
}

std::string columns(std::string_view line, int first, int count) {
  std::string out(static_cast<std::size_t>(count), ' ');
  const std::size_t start = static_cast<std::size_t>(first - 1);
  if (start < line.size()) {
    const std::string_view part = line.substr(start, static_cast<std::size_t>(count));
    out.replace(0, part.size(), part);
  }
  return out;
}

bool parse_integer(std::string_view item, int& value) {
  if (item.empty()) return false;
  std::size_t start = 0;
  bool negative = false;
  if (item[0] == '+' || item[0] == '-') {
    negative = item[0] == '-';
    start = 1;
  }
  if (start == item.size()) return false;
  long long magnitude = 0;
  for (std::size_t i = start; i < item.size(); ++i) {
    const char c = item[i];
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > 2147483648LL) return false;
  }
  const long long signed_value = negative ? -magnitude : magnitude;
  if (signed_value > 2147483647LL) return false;
  value = static_cast<int>(signed_value);
  return true;
}

bool parse_real(std::string_view item, double& value) {
  // sign, digits, optional point and digits (at least one digit in all), optional exponent
  // with letter E or D (either case), sign and at least one digit.
  char text[128];
  std::size_t length = 0;
  std::size_t i = 0;
  bool negative = false;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';
  const std::size_t digits_start = i;
  int mantissa_digits = 0;
  while (i < item.size() && item[i] >= '0' && item[i] <= '9') ++i, ++mantissa_digits;
  if (i < item.size() && item[i] == '.') {
    ++i;
    while (i < item.size() && item[i] >= '0' && item[i] <= '9') ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return false;
  const std::size_t mantissa_end = i;
  std::size_t exponent_start = i;
  if (i < item.size()) {
    const char letter = item[i];
    if (letter != 'e' && letter != 'E' && letter != 'd' && letter != 'D') return false;
    exponent_start = ++i;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
    const std::size_t exponent_digits = i;
    while (i < item.size() && item[i] >= '0' && item[i] <= '9') ++i;
    if (i == exponent_digits || i != item.size()) return false;
  }
  // The item rewritten as the C library reads it: the mantissa, then "e" and the exponent.
  const std::size_t mantissa_length = mantissa_end - digits_start;
  const std::size_t exponent_length = item.size() - exponent_start;
  std::string long_text;
  char* out = text;
  if (mantissa_length + exponent_length + 3 > sizeof text) {
    long_text.resize(mantissa_length + exponent_length + 3);
    out = long_text.data();
  }
  if (negative) out[length++] = '-';
  item.copy(out + length, mantissa_length, digits_start);
  length += mantissa_length;
  if (exponent_start != mantissa_end) {
    out[length++] = 'e';
    item.copy(out + length, exponent_length, exponent_start);
    length += exponent_length;
  }
  double parsed = 0.0;
  const auto [end, error] = std::from_chars(out, out + length, parsed);
  if (error == std::errc::result_out_of_range) {
    // Overflow is unreadable; a value below the smallest double reads as zero, with its sign.
    out[length] = '\0';
    parsed = std::strtod(out, nullptr);
    if (!std::isfinite(parsed)) return false;
  } else if (error != std::errc() || end != out + length) {
    return false;
  }
  value = parsed;
  return true;
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

FreeRead read_free(LineReader& in, std::initializer_list<FreeTarget> targets) {
  auto target = targets.begin();
  // True after a value until the separator that ends it has taken its one comma. A line end
  // separates like a blank, so a comma that opens the next line still belongs to that
  // separator; any other comma is an empty item (at the start of the group, or right after
  // another separator's comma).
  bool comma_may_follow = false;
  std::string line;
  while (target != targets.end()) {
    if (!in.next_line(line)) return FreeRead::kEndOfText;
    std::size_t p = 0;
    const std::size_t n = line.size();
    while (target != targets.end()) {
      while (p < n && is_blank(line[p])) ++p;
      if (p == n) break;  // the line end separates items; go on with the next line
      if (line[p] == ',') {
        ++p;
        if (comma_may_follow)
          comma_may_follow = false;
        else
          ++target;  // an empty item
        continue;
      }
      const std::size_t start = p;
      while (p < n && !is_blank(line[p]) && line[p] != ',') ++p;
      const std::string_view item(line.data() + start, p - start);
      const bool ok = std::visit(
          [&](auto* destination) {
            if constexpr (std::is_same_v<decltype(destination), int*>)
              return parse_integer(item, *destination);
            else
              return parse_real(item, *destination);
          },
          *target);
      if (!ok) return FreeRead::kBadValue;
      ++target;
      comma_may_follow = true;
    }
  }
  return FreeRead::kOk;
}

std::vector<std::string_view> line_views(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace common
