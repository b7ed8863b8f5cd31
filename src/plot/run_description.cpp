#include "plot/run_description.h"

#include <array>
#include <cstddef>

#include "common/fields.h"
#include "common/text_input.h"
#include "plot/number_text.h"

namespace plot {

namespace {

constexpr std::array<std::string_view, 7> kSectionKeys = {
    "/const/", "/dainf/", "/tcinf/", "/niinf/", "/flinf/", "/file_f", "/lyinf/"};

std::string_view trim(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t\r");
  return text.substr(start, end - start + 1);
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> result;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    if (j > i) {
      std::string word(text.substr(i, j - i));
      word = word.substr(0, word.find('['));  // "tint[sec.]" names tint
      result.push_back(word);
    }
    i = j;
  }
  return result;
}

/// The 15-character fields of a line of reals, after `skip` characters.
std::vector<std::string> real_fields(std::string_view line, std::size_t skip) {
  std::vector<std::string> fields;
  for (std::size_t at = skip; at < line.size(); at += 15)
    fields.emplace_back(trim(line.substr(at, 15)));
  return fields;
}

/// An echo value as a person reads it: 0.4 rather than 0.4000000E+00.
std::string readable(const std::string& text) {
  double value = 0.0;
  if (common::parse_e_field(text, value)) return readable_number(value, 7);
  return text.empty() ? "(blank)" : "\"" + text + "\"";
}

}  // namespace

std::vector<EchoValue> echo_values(std::string_view echo) {
  std::vector<EchoValue> values;
  std::string section;
  int index = 0;  // of the line within its section, the section line 0
  std::vector<std::string> header;
  for (const std::string_view line : common::line_views(echo)) {
    const std::string_view bare = trim(line);
    if (bare.starts_with('/') && bare.ends_with('/') && bare.size() > 2 &&
        bare.find(' ') == std::string_view::npos) {
      section = std::string(bare);
      index = 0;
      continue;
    }
    if (section.empty()) continue;
    ++index;
    if (section == "/layinf/") {
      if (index == 1) continue;
      const std::string layer(trim(line.substr(0, std::min<std::size_t>(5, line.size()))));
      const std::vector<std::string> fields = real_fields(line, 5);
      const char* const names[] = {"thickl", "rho", "vel", "hh"};
      for (std::size_t f = 0; f < fields.size() && f < 4; ++f)
        values.push_back({section, std::string(names[f]) + " of layer " + layer, fields[f]});
      continue;
    }
    if (index % 2 == 1) {  // a header line names the values of the next
      header = words(line);
      continue;
    }
    if (section == "/file_frag/") {
      values.push_back(
          {section, index == 2 ? "record file name" : "frag name", std::string(trim(line))});
      continue;
    }
    std::vector<std::string> fields = real_fields(line, 0);
    if (header.size() == 1) fields = {std::string(trim(line))};
    for (std::size_t f = 0; f < fields.size(); ++f)
      values.push_back(
          {section, f < header.size() ? header[f] : "value " + std::to_string(f + 1), fields[f]});
  }
  return values;
}

std::optional<std::string> echo_value(const std::vector<EchoValue>& values,
                                      std::string_view section, std::string_view name) {
  for (const EchoValue& v : values)
    if (v.section == section && v.name == name) return v.text;
  return std::nullopt;
}

std::optional<std::string> echo_difference(std::string_view run_echo,
                                           std::string_view current_echo) {
  const std::vector<EchoValue> run = echo_values(run_echo);
  const std::vector<EchoValue> now = echo_values(current_echo);
  for (const EchoValue& v : now) {
    const std::optional<std::string> before = echo_value(run, v.section, v.name);
    if (!before)
      return v.name + " of " + v.section + " is " + readable(v.text) +
             " in vem-yx.idt but not in vem-yx.odt";
    if (*before != v.text)
      return v.name + " of " + v.section + " is " + readable(*before) + " in vem-yx.odt but " +
             readable(v.text) + " in vem-yx.idt";
  }
  for (const EchoValue& v : run)
    if (!echo_value(now, v.section, v.name))
      return v.name + " of " + v.section + " is " + readable(v.text) +
             " in vem-yx.odt but not in vem-yx.idt";
  return std::nullopt;
}

std::string input_title(std::string_view input_text) {
  for (const std::string_view line : common::line_views(input_text)) {
    const std::string_view key = line.substr(0, std::min<std::size_t>(7, line.size()));
    for (const std::string_view k : kSectionKeys)
      if (key == k) return "";
    if (!trim(line).empty()) return std::string(trim(line));
  }
  return "";
}

}  // namespace plot
