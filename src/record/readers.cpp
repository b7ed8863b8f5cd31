#include "record/readers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "common/stop.h"
#include "common/text_input.h"

namespace record {

namespace {

std::string trim(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return std::string(text.substr(first, last - first));
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::string> items_of(std::string_view line, bool commas) {
  std::vector<std::string> items;
  std::string item;
  for (const char c : line) {
    if (std::isspace(static_cast<unsigned char>(c)) || (commas && c == ',')) {
      if (!item.empty()) items.push_back(std::move(item));
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty()) items.push_back(std::move(item));
  return items;
}

bool parse_number(std::string_view item, double& value) {
  return common::parse_real(trim(item), value);
}

/// A suggested frag name: the letters and digits of `text`, upper case, at most 5.
std::string frag_from(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (std::isalnum(static_cast<unsigned char>(c)) && out.size() < 5)
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

/// Header lines are short; the regular expressions, whose matching recurses, never see a
/// long line (a line of values, or a file that is no record).
constexpr std::size_t kMaxHeaderLength = 4096;

bool search(const std::string& text, std::smatch& match, const std::regex& pattern) {
  return text.size() <= kMaxHeaderLength && std::regex_search(text, match, pattern);
}

bool whole_match(const std::string& text, std::smatch& match, const std::regex& pattern) {
  return text.size() <= kMaxHeaderLength && std::regex_match(text, match, pattern);
}

/// The file's text in a message: a line of a file is no message.
std::string in_quotes(std::string_view text) { return common::quoted(text); }

/// Appends `value` (read on line `number`) to `values`, which hold no more than a record may.
void add_value(std::vector<double>& values, double value, std::size_t number) {
  if (values.size() == kMaxRawValues)
    throw InputError(static_cast<int>(number),
                     "at most " + std::to_string(kMaxRawValues) + " values in a record");
  values.push_back(value);
}

/// Count and width of a Fortran edit descriptor such as "10I8", "6F13.6" or "1P8E10.4".
struct FieldLayout {
  int per_line = 0;
  int width = 0;
};

std::optional<FieldLayout> fortran_layout(const std::string& format) {
  static const std::regex pattern(
      R"(^\s*\(?\s*(?:\d*P,?)?\s*(\d{0,9})\s*[IFEGD]\s*(\d{1,9})(?:\.\d+)?\s*\)?\s*$)",
      std::regex::icase);
  std::smatch match;
  // Nine digits at most, so that the counts convert without overflow; the range check refuses
  // the large ones.
  if (!whole_match(format, match, pattern)) return std::nullopt;
  FieldLayout layout;
  layout.per_line = match[1].length() ? std::stoi(match[1].str()) : 1;
  layout.width = std::stoi(match[2].str());
  if (layout.per_line < 1 || layout.width < 1 || layout.per_line > 100 || layout.width > 100)
    return std::nullopt;
  return layout;
}

/// Reads `count` fixed-width values, `layout.per_line` to a line, from line index `next`
/// on; `next` is left at the line after the last one read.
std::vector<double> read_fixed(const std::vector<std::string>& lines, std::size_t& next,
                               std::size_t count, FieldLayout layout, const std::string& what) {
  if (count > kMaxRawValues)
    throw InputError(static_cast<int>(next), "at most " + std::to_string(kMaxRawValues) + " " +
                                                 what + " in a record, not " +
                                                 std::to_string(count));
  std::vector<double> values;
  // A count in a header is no promise: reserve no more than the lines left can hold.
  values.reserve(std::min(count, (lines.size() - std::min(next, lines.size())) *
                                     static_cast<std::size_t>(layout.per_line)));
  const auto width = static_cast<std::size_t>(layout.width);
  while (values.size() < count) {
    if (next >= lines.size())
      throw InputError(static_cast<int>(lines.size()), std::to_string(count) + " " + what +
                                                           "; the file ends after " +
                                                           std::to_string(values.size()));
    const std::string& line = lines[next];
    const std::size_t on_line =
        std::min(count - values.size(), static_cast<std::size_t>(layout.per_line));
    for (std::size_t k = 0; k < on_line; ++k) {
      const std::string field = k * width < line.size() ? line.substr(k * width, width) : "";
      double value = 0.0;
      if (!parse_number(field, value))
        throw InputError(static_cast<int>(next + 1),
                         what + " in fields of " + std::to_string(width) + " columns, " +
                             std::to_string(layout.per_line) + " to a line; field " +
                             std::to_string(k + 1) + " holds " + in_quotes(trim(field)));
      values.push_back(value);
    }
    ++next;
  }
  return values;
}

// PEER NGA: four header lines (title; event, date, station, component; quantity and units;
// NPTS and DT), then the values, several to a line, read across.
RawRecord read_peer(const std::vector<std::string>& lines) {
  RawRecord raw;
  raw.format = Format::kPeer;
  if (lines.size() < 4)
    throw InputError(static_cast<int>(lines.size()),
                     "four header lines, the fourth with NPTS and DT");
  const std::string quantity = upper(lines[2]);
  if (quantity.find("ACCELERATION") == std::string::npos)
    throw InputError(3, "an acceleration time series (\"ACCELERATION TIME SERIES IN UNITS OF G\")");
  const std::size_t units_at = quantity.find("UNITS OF");
  if (units_at != std::string::npos) {
    const std::vector<std::string> words = items_of(quantity.substr(units_at + 8), true);
    std::string unit = words.empty() ? "" : words.front();
    while (!unit.empty() && (unit.back() == '.' || unit.back() == ')')) unit.pop_back();
    if (unit == "G")
      raw.unit = Unit::kG;
    else if (unit.starts_with("CM/S") || unit == "GAL" || unit == "GALS")
      raw.unit = Unit::kGal;
    else if (unit.starts_with("M/S"))
      raw.unit = Unit::kMetrePerSecond2;
  }

  const std::string counts = upper(lines[3]);
  static const std::regex npts_pattern(R"(NPTS\s*=\s*([0-9]+))");
  static const std::regex dt_pattern(R"(DT\s*=\s*([-+0-9.EeDd]+))");
  std::smatch match;
  double npts = 0.0;
  double dt = 0.0;
  bool read = false;
  if (search(counts, match, npts_pattern) && parse_number(match[1].str(), npts) &&
      search(counts, match, dt_pattern) && parse_number(match[1].str(), dt)) {
    read = true;
  } else if (counts.find("NPTS") != std::string::npos) {
    // The older layout: "  3930    .0100    NPTS, DT".
    const std::vector<std::string> words = items_of(counts, true);
    read = words.size() >= 2 && parse_number(words[0], npts) && parse_number(words[1], dt);
  }
  if (!read || npts < 1 || npts > 1e8 || npts != std::floor(npts) || !(dt > 0.0))
    throw InputError(4,
                     "the number of points and the time step (\"NPTS=  3930, DT=   .0100 SEC\")");
  raw.time_step = dt;

  const auto count = static_cast<std::size_t>(npts);
  raw.values.reserve(std::min(count, 16 * lines.size()));
  for (std::size_t i = 4; i < lines.size(); ++i) {
    for (const std::string& item : items_of(lines[i], false)) {
      double value = 0.0;
      if (!parse_number(item, value))
        throw InputError(static_cast<int>(i + 1), "values (numbers), found " + in_quotes(item));
      if (raw.values.size() == count)
        throw InputError(static_cast<int>(i + 1),
                         "no more than NPTS = " + std::to_string(count) + " values");
      add_value(raw.values, value, i + 1);
    }
  }
  if (raw.values.size() < count)
    throw InputError(static_cast<int>(lines.size()), "NPTS = " + std::to_string(count) +
                                                         " values; the file ends after " +
                                                         std::to_string(raw.values.size()));
  const std::string event = trim(lines[1]);
  const std::size_t comma = event.rfind(',');
  raw.component = frag_from(comma == std::string::npos ? "" : event.substr(comma + 1));
  raw.description = event;
  return raw;
}

// K-NET and KiK-net ASCII: seventeen "key value" header lines ending with "Memo.", then
// integer counts, eight to a line, to be multiplied by the scale factor.
RawRecord read_knet(const std::vector<std::string>& lines, std::string_view file_name) {
  RawRecord raw;
  raw.format = Format::kKnet;
  raw.unit = Unit::kGal;
  std::string station, direction;
  std::optional<double> frequency, scale;
  std::size_t data_start = 0;
  const auto value_of = [](const std::string& line, std::string_view key) {
    return trim(std::string_view(line).substr(key.size()));
  };
  for (std::size_t i = 0; i < lines.size() && data_start == 0; ++i) {
    const std::string& line = lines[i];
    const int number = static_cast<int>(i + 1);
    if (line.starts_with("Station Code")) {
      station = value_of(line, "Station Code");
    } else if (line.starts_with("Sampling Freq(Hz)")) {
      std::string text = value_of(line, "Sampling Freq(Hz)");
      if (upper(text).ends_with("HZ")) text.resize(text.size() - 2);
      double hz = 0.0;
      if (!parse_number(text, hz) || !(hz > 0.0))
        throw InputError(number, "the sampling frequency (\"Sampling Freq(Hz) 100Hz\")");
      frequency = hz;
    } else if (line.starts_with("Dir.")) {
      direction = value_of(line, "Dir.");
    } else if (line.starts_with("Scale Factor")) {
      static const std::regex pattern(R"(^([0-9.EeDd+-]+)\s*\(gal\)\s*/\s*([0-9.EeDd+-]+)$)");
      const std::string text = value_of(line, "Scale Factor");
      std::smatch match;
      double numerator = 0.0, denominator = 0.0;
      if (!whole_match(text, match, pattern) || !parse_number(match[1].str(), numerator) ||
          !parse_number(match[2].str(), denominator) || denominator == 0.0)
        throw InputError(number, "the scale factor (\"Scale Factor      7845(gal)/8223790\")");
      scale = numerator / denominator;
    } else if (line.starts_with("Memo.")) {
      data_start = i + 1;
    }
  }
  if (data_start == 0) throw InputError(0, "the header line \"Memo.\" before the counts");
  if (!frequency) throw InputError(0, "a header line \"Sampling Freq(Hz)\"");
  if (!scale) throw InputError(0, "a header line \"Scale Factor\"");
  raw.time_step = 1.0 / *frequency;

  for (std::size_t i = data_start; i < lines.size(); ++i) {
    for (const std::string& item : items_of(lines[i], false)) {
      int count = 0;
      if (!common::parse_integer(item, count))
        throw InputError(static_cast<int>(i + 1), "integer counts, found " + in_quotes(item));
      add_value(raw.values, count * *scale, i + 1);
    }
  }
  if (raw.values.empty())
    throw InputError(static_cast<int>(lines.size()), "counts after the header");

  // The file's extension names the channel (NS, EW2, ...); the header's Dir. only the
  // direction (N-S) or, in older KiK-net files, the channel number.
  std::string extension = upper(std::filesystem::path(file_name).extension().string());
  if (!extension.empty()) extension.erase(0, 1);
  static const char* const kChannels[] = {"NS1", "EW1", "UD1", "NS2", "EW2", "UD2"};
  static const char* const kNamed[] = {"NS", "EW", "UD", "NS1", "EW1", "UD1", "NS2", "EW2", "UD2"};
  if (std::find(std::begin(kNamed), std::end(kNamed), extension) != std::end(kNamed)) {
    raw.component = extension;
  } else if (direction.size() == 1 && direction[0] >= '1' && direction[0] <= '6') {
    raw.component = kChannels[direction[0] - '1'];
  } else {
    raw.component = frag_from(direction);
  }
  raw.description = "station " + station + ", " + direction;
  return raw;
}

std::optional<Unit> cosmos_unit(int code) {
  switch (code) {
    case 2:
      return Unit::kG;
    case 4:
    case 10:
      return Unit::kGal;
    default:
      return std::nullopt;
  }
}

std::string orientation_name(int code) {
  if (code >= 0 && code <= 360) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", code);
    return text;
  }
  switch (code) {
    case 400:
      return "UP";
    case 401:
      return "DOWN";
    case 402:
      return "VERT";
    case 500:
      return "RADL";
    case 501:
      return "TRAN";
    case 600:
      return "LONG";
    case 601:
      return "TANG";
    case 700:
      return "H1";
    case 701:
      return "H2";
    default:
      return "";
  }
}

/// A COSMOS block heading: "<count> <words> ... Format= (<layout>)".
struct BlockHeading {
  std::size_t count = 0;
  FieldLayout layout;
};

BlockHeading cosmos_heading(const std::vector<std::string>& lines, std::size_t index,
                            const std::string& words, const std::string& example) {
  const int number = static_cast<int>(index + 1);
  if (index >= lines.size()) throw InputError(number, example);
  const std::regex pattern("^\\s*([0-9]{1,9})\\s+" + words + ".*Format\\s*=\\s*(\\(.*\\))",
                           std::regex::icase);
  std::smatch match;
  if (!search(lines[index], match, pattern)) throw InputError(number, example);
  const auto layout = fortran_layout(match[2].str());
  if (!layout) throw InputError(number, example);
  BlockHeading heading;
  heading.count = std::stoul(match[1].str());
  heading.layout = *layout;
  return heading;
}

// COSMOS V1/V2: text header (its first line states how many lines it has), integer header,
// real header, comments, then "<npts> acceleration pts ... Format=(8F10.5)" and the values.
RawRecord read_cosmos(const std::vector<std::string>& lines) {
  RawRecord raw;
  raw.format = Format::kCosmos;
  static const std::regex text_lines(R"(with\s+([0-9]{1,9})\s+text\s+lines)", std::regex::icase);
  std::smatch match;
  if (lines.empty() || !search(lines[0], match, text_lines))
    throw InputError(1, "\"(Format v01.20 with 13 text lines)\" in the first line");
  const std::size_t text_count = std::stoul(match[1].str());
  const std::string kind =
      upper(trim(lines[0].substr(0, std::min<std::size_t>(25, lines[0].size()))));
  if (kind != "CORRECTED ACCELERATION" && kind != "UNCORRECTED ACCELERATION")
    throw InputError(1, "\"Corrected acceleration\" or \"Uncorrected acceleration\", found " +
                            in_quotes(trim(lines[0].substr(0, 25))));

  std::size_t next = text_count;
  const BlockHeading ints =
      cosmos_heading(lines, next, "Integer-header values follow",
                     "\"100 Integer-header values follow on  10 lines, Format= (10I8)\"");
  ++next;
  const std::size_t int_line = next;
  const std::vector<double> int_header =
      read_fixed(lines, next, ints.count, ints.layout, "integer-header values");
  const std::size_t real_heading_line = next;
  const BlockHeading reals =
      cosmos_heading(lines, next, "Real-header values follow",
                     "\"100 Real-header values follow on  17 lines, Format= (6F13.6)\"");
  ++next;
  const std::vector<double> real_header =
      read_fixed(lines, next, reals.count, reals.layout, "real-header values");
  static const std::regex comments(R"(^\s*([0-9]{1,9})\s+Comment\s+line)", std::regex::icase);
  if (next >= lines.size() || !search(lines[next], match, comments))
    throw InputError(static_cast<int>(next + 1),
                     "\"  2 Comment line(s) follow, each starting with a \"|\":\"");
  next += 1 + std::stoul(match[1].str());
  const std::size_t data_heading = next;
  const BlockHeading data = cosmos_heading(
      lines, next, "acceleration\\s+pts",
      "\"   7000  acceleration pts, approx   70 secs, units=cm/sec2(04),Format=(8F10.5)\"");
  ++next;

  const auto int_value = [&](std::size_t index) {
    return index < int_header.size() ? static_cast<int>(std::lround(int_header[index])) : -999;
  };
  // Units: the integer header's code (value 3), else the code in the data heading.
  int unit_code = int_value(2);
  static const std::regex units_code(R"(units\s*=\s*[^(,]*\(\s*([0-9]{1,9})\s*\))",
                                     std::regex::icase);
  if (!cosmos_unit(unit_code) && search(lines[data_heading], match, units_code))
    unit_code = std::stoi(match[1].str());
  raw.unit = cosmos_unit(unit_code);
  if (!raw.unit && unit_code > 0)
    throw InputError(static_cast<int>(int_line + 1),
                     "acceleration in cm/sec2 (04), gal (10) or g (02) as integer-header "
                     "value 3, found code " +
                         std::to_string(unit_code));

  // Real-header value 62: the sampling interval in milliseconds.
  const double interval_ms = real_header.size() > 61 ? real_header[61] : 0.0;
  if (!(interval_ms > 0.0))
    throw InputError(static_cast<int>(real_heading_line + 1),
                     "the sampling interval in milliseconds as real-header value 62");
  raw.time_step = interval_ms / 1000.0;
  raw.values = read_fixed(lines, next, data.count, data.layout, "acceleration values");
  if (raw.values.empty())
    throw InputError(static_cast<int>(data_heading + 1), "at least one acceleration value");
  raw.component = frag_from(orientation_name(int_value(53)));
  raw.description = lines.size() > 4 ? trim(lines[4]) : "";
  return raw;
}

// USGS SMC: 11 text lines, 48 integers (8I10), 50 reals (5E15.7), the comment lines the
// integer header counts, then the values in fields of 10 columns, 8 to a line.
RawRecord read_smc(const std::vector<std::string>& lines) {
  RawRecord raw;
  raw.format = Format::kSmc;
  raw.unit = Unit::kGal;  // SMC states acceleration in cm/s²
  const std::string kind = upper(trim(lines.empty() ? "" : lines[0]));
  if (!kind.starts_with("2 CORRECTED ACCELEROGRAM") &&
      !kind.starts_with("1 UNCORRECTED ACCELEROGRAM"))
    throw InputError(1, "\"2 CORRECTED ACCELEROGRAM\" or \"1 UNCORRECTED ACCELEROGRAM\"");
  if (lines.size() < 11) throw InputError(static_cast<int>(lines.size()), "11 text header lines");
  std::size_t next = 11;
  const std::vector<double> ints = read_fixed(lines, next, 48, {8, 10}, "integer-header values");
  const std::vector<double> reals = read_fixed(lines, next, 50, {5, 15}, "real-header values");
  const int no_value = static_cast<int>(std::lround(ints[0]));
  const double comment_count = ints[15];
  const double count = ints[16];
  if (comment_count < 0 || comment_count > 1e6 || count < 1 || count > 1e8)
    throw InputError(14,
                     "the number of comment lines and of samples as integer-header "
                     "values 16 and 17");
  const double rate = reals[1];
  if (!(rate > 0.0) || rate == reals[0])
    throw InputError(18, "the sampling rate (samples per second) as real-header value 2");
  raw.time_step = 1.0 / rate;
  next += static_cast<std::size_t>(comment_count);
  raw.values =
      read_fixed(lines, next, static_cast<std::size_t>(count), {8, 10}, "acceleration values");
  const int vertical = static_cast<int>(std::lround(ints[12]));
  const int azimuth = static_cast<int>(std::lround(ints[13]));
  if (azimuth != no_value && azimuth >= 0 && azimuth <= 360 &&
      (vertical == no_value || vertical == 90))
    raw.component = orientation_name(azimuth);
  else if (vertical == 0 || vertical == 180)
    raw.component = "UP";
  raw.description = lines.size() > 5 ? trim(lines[5]) : "";
  return raw;
}

// Plain text: one value a line, or a time and a value; blank lines and lines starting with
// '#' are passed over.
RawRecord read_text(const std::vector<std::string>& lines) {
  RawRecord raw;
  raw.format = Format::kText;
  std::vector<double> times;
  std::size_t columns = 0;
  std::vector<int> line_numbers;
  int first_line = 0;  // of the values
  bool second_line = false;
  // A first line that is not like the others (such as "NPTS DT") is blamed, not the next.
  const char* const kHeaderHint = " (a heading line such as \"NPTS DT\" starts with #)";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string text = trim(lines[i]);
    if (text.empty() || text[0] == '#') continue;
    const std::vector<std::string> items = items_of(text, true);
    const int number = static_cast<int>(i + 1);
    if (columns != 0 && !second_line && items.size() != columns && items.size() >= 1 &&
        items.size() <= 2)
      throw InputError(first_line,
                       std::string(items.size() == 1 ? "one value" : "a time and a value") +
                           ", as on the line after it" + kHeaderHint);
    if (first_line == 0)
      first_line = number;
    else
      second_line = true;
    if (items.size() > 2 || (columns != 0 && items.size() != columns))
      throw InputError(number, columns == 1   ? "one value, as on the lines before"
                               : columns == 2 ? "a time and a value, as on the lines before"
                                              : "one value, or a time and a value");
    columns = items.size();
    double first = 0.0, second = 0.0;
    // A line of separators alone holds no item at all.
    if (items.empty() || !parse_number(items[0], first) ||
        (columns == 2 && !parse_number(items[1], second)))
      throw InputError(number,
                       "numbers (a value, or a time and a value; lines starting with # "
                       "are comments), found " +
                           in_quotes(text));
    if (columns == 2) {
      add_value(raw.values, second, i + 1);
      times.push_back(first);
      line_numbers.push_back(number);
    } else {
      add_value(raw.values, first, i + 1);
    }
  }
  if (raw.values.empty()) throw InputError(0, "at least one value");
  if (columns == 2) {
    const std::size_t n = times.size();
    if (n < 2) throw InputError(line_numbers[0], "two times at least, to give the time step");
    for (std::size_t i = 1; i < n; ++i) {
      if (times[i] > times[i - 1]) continue;
      // The first time alone out of order is a heading rather than a time.
      if (i == 1 && (n == 2 || times[2] > times[1]))
        throw InputError(line_numbers[0], std::string("times that increase") + kHeaderHint);
      throw InputError(line_numbers[i], "times that increase");
    }
    const double dt = (times[n - 1] - times[0]) / static_cast<double>(n - 1);
    if (!(dt > 0.0)) throw InputError(line_numbers[n - 1], "times that increase");
    for (std::size_t i = 0; i < n; ++i)
      if (std::fabs(times[i] - (times[0] + static_cast<double>(i) * dt)) > 0.01 * dt)
        throw InputError(line_numbers[i], "times at a constant step (" + std::to_string(dt) +
                                              " s from the first and last times)");
    raw.time_step = dt;
  }
  return raw;
}

}  // namespace

std::string_view format_name(Format format) {
  switch (format) {
    case Format::kPeer:
      return "PEER NGA AT2";
    case Format::kKnet:
      return "K-NET/KiK-net ASCII";
    case Format::kCosmos:
      return "COSMOS V2";
    case Format::kSmc:
      return "USGS SMC";
    case Format::kText:
      return "plain text";
  }
  return "plain text";
}

std::optional<Format> format_from_option(std::string_view name) {
  if (name == "peer" || name == "at2") return Format::kPeer;
  if (name == "knet" || name == "kiknet") return Format::kKnet;
  if (name == "cosmos" || name == "v2") return Format::kCosmos;
  if (name == "smc") return Format::kSmc;
  if (name == "text") return Format::kText;
  return std::nullopt;
}

std::vector<std::string> split_lines(std::istream& in) {
  std::vector<std::string> lines;
  common::LineReader reader(in);
  std::string line;
  while (reader.next_line(line)) lines.push_back(line);
  return lines;
}

Format detect_format(const std::vector<std::string>& lines) {
  if (lines.empty()) return Format::kText;
  const std::string first = upper(lines[0]);
  if (lines[0].starts_with("Origin Time")) return Format::kKnet;
  if (first.find("(FORMAT V") != std::string::npos) return Format::kCosmos;
  static const std::regex smc_title(
      R"(^\s*[0-9] [A-Z ]*(ACCELEROGRAM|VELOCITY|DISPLACEMENT|SPECTRA).*)");
  std::smatch match;
  if (whole_match(first, match, smc_title)) return Format::kSmc;
  if (first.find("PEER") != std::string::npos ||
      first.find("PACIFIC ENGINEERING") != std::string::npos ||
      (lines.size() >= 4 && upper(lines[3]).find("NPTS") != std::string::npos))
    return Format::kPeer;
  return Format::kText;
}

RawRecord read_layout(const std::vector<std::string>& lines, Format format,
                      std::string_view file_name);

RawRecord read_raw_record(const std::vector<std::string>& lines, Format format,
                          std::string_view file_name) {
  RawRecord raw;
  try {
    raw = read_layout(lines, format, file_name);
  } catch (const InputError& error) {
    // A part missing at the end of the file is missed on the file's last line.
    const auto last = static_cast<int>(lines.size());
    if (error.line <= last) throw;
    throw InputError(last, error.what());
  }
  // Each number read is finite; what is made of them (a step from a rate, a count times its
  // scale factor) need not be.
  if (!std::isfinite(raw.time_step)) throw InputError(0, "a time step that is a number of seconds");
  for (const double value : raw.values)
    if (!std::isfinite(value)) throw InputError(0, "values that are numbers");
  return raw;
}

RawRecord read_layout(const std::vector<std::string>& lines, Format format,
                      std::string_view file_name) {
  RawRecord raw;
  switch (format) {
    case Format::kPeer:
      raw = read_peer(lines);
      break;
    case Format::kKnet:
      raw = read_knet(lines, file_name);
      break;
    case Format::kCosmos:
      raw = read_cosmos(lines);
      break;
    case Format::kSmc:
      raw = read_smc(lines);
      break;
    case Format::kText:
      raw = read_text(lines);
      break;
  }
  return raw;
}

}  // namespace record
