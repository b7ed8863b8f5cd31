#include "run/input_diagnostics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <system_error>

#include "common/fields.h"
#include "common/ground.h"
#include "common/stop.h"
#include "common/text_input.h"
#include "run/input_data.h"

namespace run {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr const char* kInput = "vem-yx.idt";

// Bounds of the warnings, chosen so that real inputs do not meet them.
constexpr double kHighestDamping = 0.3;      // hh: a fraction; 5 for 5 % is the mistake
constexpr double kLowestVelocity = 30.0;     // m/s: the softest peat
constexpr double kHighestVelocity = 5000.0;  // m/s: beyond hard rock
constexpr double kLongestTimeStep = 1.0;     // s: records are sampled at 50..1000 per second
// rho: soils and rocks weigh 10..30 kN/m³, while their densities are 1..3.5 t/m³ (and
// 1000..3500 kg/m³ in units that are consistent as well).
constexpr double kLightestUnitWeight = 9.0;
constexpr double kHeaviestUnitWeight = 30.0;

std::vector<std::string> split_lines(std::string_view text) {
  const std::vector<std::string_view> views = common::line_views(text);
  return {views.begin(), views.end()};
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

/// Calls `take` with each item of a line as the free-format reader separates them: blanks, and
/// at most one comma among them; a comma with nothing before it is an empty item ("").
template <typename Take>
void for_each_item(std::string_view line, Take take) {
  std::size_t p = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (p < n && is_blank(line[p])) ++p;
    if (p == n) break;
    if (line[p] == ',') {
      take(std::string_view());
      ++p;
      continue;
    }
    const std::size_t start = p;
    while (p < n && !is_blank(line[p]) && line[p] != ',') ++p;
    take(line.substr(start, p - start));
    while (p < n && is_blank(line[p])) ++p;
    if (p < n && line[p] == ',') ++p;
  }
}

std::vector<std::string> items_of(std::string_view line) {
  std::vector<std::string> items;
  for_each_item(line, [&](std::string_view item) { items.emplace_back(item); });
  return items;
}

bool is_number(std::string_view item) {
  double ignored = 0.0;
  return common::parse_real(item, ignored);
}

std::string trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return "";
  const std::size_t end = text.find_last_not_of(" \t");
  return std::string(text.substr(start, end - start + 1));
}

std::string number(double value) {
  std::ostringstream text;
  text.precision(7);
  text << value;
  return text.str();
}

std::string line_ref(std::size_t index) {
  return kInput + std::string(" line ") + std::to_string(index + 1);
}

enum class Kind { kInteger, kReal };

/// A section as the reader meets it.
struct Section {
  const char* key;   // columns 1..7 of its key line
  const char* name;  // as the messages write it
};

constexpr Section kSections[] = {{"/const/", "/const/"}, {"/dainf/", "/dainf/"},
                                 {"/tcinf/", "/tcinf/"}, {"/niinf/", "/niinf/"},
                                 {"/flinf/", "/flinf/"}, {"/file_f", "/file_frag/"},
                                 {"/lyinf/", "/lyinf/"}};

/// One free-format group as the reader reads it from the text.
struct Group {
  bool complete = false;
  std::size_t bad_line = kNone;  // the line of an item that is not a value of its kind
  std::size_t bad_value = 0;     // which value of the group it was meant for
  std::string bad_item;
  std::size_t last_line = kNone;        // the line that completes the group
  std::vector<std::string> last_items;  // all items of that line
  std::size_t used_on_last_line = 0;
  std::vector<double> values;  // as read; NaN for an empty item
};

/// Walks the input data file in the reader's order, keeping where each value came from, and
/// stops where the reader would refuse it, with the reason.
class InputWalk {
 public:
  explicit InputWalk(std::string_view text) : lines_(split_lines(text)) { walk(); }

  /// Why the reader stops, "" when it reads every section.
  const std::string& failure() const { return failure_; }
  const std::vector<std::string>& warnings() const { return warnings_; }
  /// The line that completes the values of a section (the last group read of it), or none.
  std::size_t values_line(std::string_view section) const {
    std::size_t found = kNone;
    for (const auto& [name, line] : value_lines_)
      if (name == section) found = line;
    return found;
  }
  /// The last line that gave layer k, or none.
  std::size_t layer_line(int k) const {
    std::size_t found = kNone;
    for (const auto& [layer, line] : layer_lines_)
      if (layer == k) found = line;
    return found;
  }
  std::size_t name_line() const { return name_line_; }
  std::size_t frag_line() const { return frag_line_; }
  const std::string& record_name() const { return record_name_; }
  const std::string& frag() const { return frag_; }
  std::string line(std::size_t index) const {
    return index < lines_.size() ? lines_[index] : std::string();
  }

 private:
  void walk() {
    constexpr Kind R = Kind::kReal;
    constexpr Kind I = Kind::kInteger;
    std::size_t next = 0;
    if (!find(kSections[0], next) || !header(kSections[0], next) ||
        !group(kSections[0], next, {"graacc", "budwat", "refhed"}, {R, R, R}))
      return;
    if (!find(kSections[1], next) || !header(kSections[1], next) ||
        !group(kSections[1], next, {"ndat"}, {I}))
      return;
    if (!find(kSections[2], next) || !header(kSections[2], next) ||
        !group(kSections[2], next, {"tint", "tskp"}, {R, R}))
      return;
    if (!find(kSections[3], next) || !header(kSections[3], next) ||
        !group(kSections[3], next, {"gamma", "beta"}, {R, R}))
      return;
    if (!find(kSections[4], next) || !header(kSections[4], next) ||
        !group(kSections[4], next, {"ifinp"}, {I}) || !header(kSections[4], next) ||
        !group(kSections[4], next, {"band", "lowcut", "highcut"}, {R, R, R}))
      return;
    const Section& file_frag = kSections[5];
    if (!find(file_frag, next) || !header(file_frag, next) ||
        !group(file_frag, next, {"ifrag"}, {I}))
      return;
    if (last_.values[0] > 0) {
      const std::string layout =
          ": after ifrag come a header line, the record file name in columns 16–45, a header "
          "line and the frag name in columns 16–20";
      if (next + 1 >= lines_.size()) {
        failure_ =
            std::string(kInput) + " ends inside /file_frag/ before the record file name" + layout;
        return;
      }
      name_line_ = next + 1;
      record_name_ = trimmed(common::columns(lines_[name_line_], 16, 30));
      next += 2;
      if (next + 1 >= lines_.size()) {
        failure_ = std::string(kInput) + " ends inside /file_frag/ before the frag name" + layout;
        return;
      }
      frag_line_ = next + 1;
      frag_ = common::columns(lines_[frag_line_], 16, 5);
      next += 2;
    }
    const Section& layers = kSections[6];
    if (!find(layers, next) || !header(layers, next) || !group(layers, next, {"nlay"}, {I})) return;
    const int nlay = static_cast<int>(last_.values[0]);
    if (nlay > 20) return;  // refused by the reader with its own message
    if (!header(layers, next)) return;
    for (int line = 1; line <= nlay; ++line) {
      const std::string shown = "k thickl rho gmod hh of layer line " + std::to_string(line);
      if (!group(layers, next, {"k", "thickl", "rho", "gmod", "hh"}, {I, R, R, R, R},
                 shown.c_str()))
        return;
      if (!std::isnan(last_.values[0])) layer_k_ = static_cast<int>(last_.values[0]);
      layer_lines_.emplace_back(layer_k_, last_.last_line);
    }
    check_extra_layer_line(next, nlay);
  }

  /// The line after the last layer line the reader takes: one more that looks like a layer
  /// line (a layer number 1..20 and four numbers) is a layer that nlay leaves out.
  void check_extra_layer_line(std::size_t next, int nlay) {
    while (next < lines_.size() && trimmed(lines_[next]).empty()) ++next;
    if (next >= lines_.size()) return;
    const std::vector<std::string> items = items_of(lines_[next]);
    int k = 0;
    if (items.size() < 5 || !common::parse_integer(items[0], k) || k < 1 || k > 20) return;
    for (std::size_t i = 1; i < 5; ++i)
      if (!is_number(items[i])) return;
    warnings_.push_back(
        "warning: " + line_ref(next) + " (/lyinf/) looks like a layer line (layer " +
        std::to_string(k) + "), but nlay = " + std::to_string(nlay) + " reads only the " +
        std::to_string(nlay) + " lines before it: raise nlay if it is a layer of the ground.");
  }

  bool find(const Section& s, std::size_t& next) {
    for (std::size_t i = 0; i < lines_.size(); ++i)
      if (common::columns(lines_[i], 1, 7) == s.key) {
        next = i + 1;
        return true;
      }
    failure_ = std::string(kInput) + " has no line with " + s.key + " in columns 1–7";
    if (std::string_view(s.key) == "/file_f") failure_ += " (the key line /file_frag/)";
    failure_ += "; section keys are lower case and start in column 1";
    // A key the user did write, but indented, in capitals or spelt with an a (/layinf/).
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      std::string lower = trimmed(lines_[i]);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const std::string key(s.key);
      if (lower.starts_with(key) || (key == "/lyinf/" && lower.starts_with("/layinf/"))) {
        failure_ += ": " + line_ref(i) + " holds \"" + lines_[i] + "\"";
        if (key == "/lyinf/" && lower.starts_with("/layinf/"))
          failure_ += " (the key is /lyinf/, without an a)";
        break;
      }
    }
    return false;
  }

  bool header(const Section& s, std::size_t& next) {
    if (next >= lines_.size()) {
      failure_ = std::string(kInput) + " ends inside " + s.name + " where a header line comes";
      return false;
    }
    // A header line that holds only numbers is a value line read as the header: the values
    // after it then come one group late.
    const std::vector<std::string> items = items_of(lines_[next]);
    bool numbers = !items.empty();
    for (const std::string& item : items) numbers = numbers && is_number(item);
    if (numbers)
      warnings_.push_back("warning: " + line_ref(next) + " (" + s.name +
                          ") is read as a header line and skipped, but it holds only numbers: "
                          "a header line is missing above it?");
    ++next;
    return true;
  }

  bool group(const Section& s, std::size_t& next, std::initializer_list<const char*> names,
             std::initializer_list<Kind> kinds, const char* shown = nullptr) {
    std::string shown_as;
    if (shown != nullptr) {
      shown_as = shown;
    } else {
      for (const char* name : names) shown_as += (shown_as.empty() ? "" : ", ") + std::string(name);
    }
    last_ = read_group(next, kinds);
    if (last_.bad_line != kNone) {
      failure_ = line_ref(last_.bad_line) + " (" + s.name + "): \"" + last_.bad_item +
                 "\" is not " +
                 (kinds.begin()[last_.bad_value] == Kind::kInteger
                      ? "a whole number (written without a point or exponent)"
                      : "a number") +
                 ", where " + names.begin()[last_.bad_value] + " of " + shown_as + " comes";
      return false;
    }
    if (!last_.complete) {
      failure_ =
          std::string(kInput) + " ends inside " + s.name + " before " + shown_as + " are all given";
      return false;
    }
    check_extra_items(last_, s, shown_as);
    value_lines_.emplace_back(s.name, last_.last_line);
    return true;
  }

  Group read_group(std::size_t& next, std::initializer_list<Kind> kinds) const {
    Group g;
    while (g.values.size() < kinds.size()) {
      if (next >= lines_.size()) return g;
      const std::size_t index = next++;
      const std::vector<std::string> items = items_of(lines_[index]);
      std::size_t used = 0;
      while (g.values.size() < kinds.size() && used < items.size()) {
        const std::string& item = items[used++];
        const Kind kind = kinds.begin()[g.values.size()];
        int i = 0;
        double d = std::nan("");
        if (!item.empty()) {
          const bool ok =
              kind == Kind::kInteger ? common::parse_integer(item, i) : common::parse_real(item, d);
          if (!ok) {
            g.bad_line = index;
            g.bad_value = g.values.size();
            g.bad_item = item;
            return g;
          }
          if (kind == Kind::kInteger) d = i;
        }
        g.values.push_back(d);
      }
      if (g.values.size() == kinds.size()) {
        g.complete = true;
        g.last_line = index;
        g.last_items = items;
        g.used_on_last_line = used;
      }
    }
    return g;
  }

  void check_extra_items(const Group& g, const Section& s, const std::string& shown_as) {
    if (g.used_on_last_line >= g.last_items.size()) return;
    // Words after the values are a comment, which the reader passes over as it should.
    if (!is_number(g.last_items[g.used_on_last_line])) return;
    const std::string& line = lines_[g.last_line];
    bool decimal_comma = false;
    for (std::size_t i = 1; i + 1 < line.size(); ++i)
      if (line[i] == ',' && std::isdigit(static_cast<unsigned char>(line[i - 1])) &&
          std::isdigit(static_cast<unsigned char>(line[i + 1])))
        decimal_comma = true;
    std::string read;
    for (std::size_t i = 0; i < g.used_on_last_line; ++i)
      read += (i ? " " : "") + (g.last_items[i].empty() ? std::string("(empty)") : g.last_items[i]);
    warnings_.push_back("warning: " + line_ref(g.last_line) + " (" + s.name + ") holds " +
                        std::to_string(g.last_items.size()) + " items, but " + shown_as +
                        " end after the first " + std::to_string(g.used_on_last_line) +
                        " of them (" + read + ") and the rest of the line is ignored. " +
                        (decimal_comma
                             ? "Decimal commas? Write decimal points (0.4, not 0,4)."
                             : "A value too many, or a column that does not belong there?"));
  }

  std::vector<std::string> lines_;
  std::string failure_;
  std::vector<std::string> warnings_;
  Group last_;
  int layer_k_ = 0;  // an empty layer number keeps the one before
  std::vector<std::pair<std::string, std::size_t>> value_lines_;
  std::vector<std::pair<int, std::size_t>> layer_lines_;
  std::size_t name_line_ = kNone;
  std::size_t frag_line_ = kNone;
  std::string record_name_;
  std::string frag_;
};

std::string at_line(std::size_t line) {
  return line == kNone ? std::string() : " (" + line_ref(line) + ")";
}

/// The record file's lines after the frag line (1-based numbers in `first`), or none when the
/// frag never occurs.
struct RecordText {
  bool found = false;
  std::size_t frag_line = 0;
  std::vector<std::string_view> lines;  // in the record's text
};

RecordText record_after_frag(std::string_view record_text, std::string_view frag) {
  RecordText r;
  const std::vector<std::string_view> lines = common::line_views(record_text);
  const std::string key = common::a_field(frag, 5);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!r.found && common::columns(lines[i], 1, 5) == key) {
      r.found = true;
      r.frag_line = i;
    } else if (r.found) {
      r.lines.push_back(lines[i]);
    }
  return r;
}

std::optional<std::string> read_whole(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  // Hints are for the files people write by hand: a file far larger than any real input or
  // record gets none, so memory stays bounded whatever lies in the folder.
  constexpr std::uintmax_t kLargestExplained = 16u << 20;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kLargestExplained) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Read in large pieces into storage of the file's size, which the record's thousands of
  // lines would otherwise outgrow again and again.
  std::string text;
  text.reserve(static_cast<std::size_t>(size));
  char piece[1 << 14];
  while (in.read(piece, sizeof piece) || in.gcount() > 0)
    text.append(piece, static_cast<std::size_t>(in.gcount()));
  return text;
}

std::string explain_record(std::string_view stop_lines, const InputWalk& walk,
                           const std::filesystem::path& dir) {
  const std::string named = "the record file name is columns 16–45 of " +
                            line_ref(walk.name_line()) + ", the frag columns 16–20 of " +
                            line_ref(walk.frag_line());
  const std::filesystem::path given(walk.record_name());
  const std::filesystem::path path = given.is_absolute() ? given : dir / given;
  if (stop_lines.starts_with("** Record file cannot be opened")) {
    if (walk.record_name().empty())
      return "The name read is blank: " + named + "; " + line_ref(walk.name_line()) + " holds \"" +
             walk.line(walk.name_line()) + "\", so the name must start in column 16.";
    return "Looked for " + path.string() + " (" + named + "): no readable plain file there.";
  }
  if (stop_lines.starts_with("** Record is too long")) return "";
  if (!stop_lines.starts_with("** Frag do not exit")) return "";
  const std::optional<std::string> text = read_whole(path);
  if (!text) return "";
  const std::string frag = common::a_field(walk.frag(), 5);
  const RecordText record = record_after_frag(*text, walk.frag());
  if (!record.found)
    return "Record file " + walk.record_name() + " has no line with \"" + frag +
           "\" in columns 1–5 (" + named +
           "); the frag is matched exactly, blanks and case "
           "included.";
  for (std::size_t i = 0; i < record.lines.size(); ++i) {
    const std::vector<std::string> items = items_of(record.lines[i]);
    if (items.empty() || items[0].empty()) continue;
    if (!is_number(items[0]))
      return "Record file " + walk.record_name() + " line " +
             std::to_string(record.frag_line + i + 2) + ": \"" + items[0] +
             "\" is not a number; every line after the frag \"" + frag + "\" (line " +
             std::to_string(record.frag_line + 1) +
             ") to the end of the file is a value, so its record must be the last in the file.";
  }
  return "Record file " + walk.record_name() + ": the frag \"" + frag + "\" (line " +
         std::to_string(record.frag_line + 1) + ") has no values after it.";
}

}  // namespace

std::vector<std::string> input_warnings(std::string_view input_text, const RunInput& input,
                                        const std::filesystem::path& dir) {
  const common::Settings& settings = input.settings;
  const InputWalk walk(input_text);
  std::vector<std::string> warnings = walk.warnings();
  const auto warn = [&](const std::string& text) { warnings.push_back("warning: " + text); };

  if (settings.time_step > kLongestTimeStep)
    warn("tint = " + number(settings.time_step) + " s of /tcinf/" +
         at_line(walk.values_line("/tcinf/")) + " is above " + number(kLongestTimeStep) +
         " s: the time step of the record in seconds? (0.01 for 100 values a second)");
  if (!(settings.low_cut < settings.high_cut))
    warn("lowcut = " + number(settings.low_cut) + " Hz of /flinf/" +
         at_line(walk.values_line("/flinf/")) +
         " is not below highcut = " + number(settings.high_cut) +
         " Hz: the pass band is empty and every spectrum will be zero (the filter pass that "
         "always happens applies it); the order is band, lowcut, highcut.");
  for (int k = 1; k <= static_cast<int>(input.layers.size()); ++k) {
    const common::Layer& layer_k = input.layers[static_cast<std::size_t>(k - 1)];
    const std::string layer =
        "layer " + std::to_string(k) + " of /lyinf/" + at_line(walk.layer_line(k));
    const double hh = layer_k.damping_ratio;
    if (hh > kHighestDamping)
      warn("hh = " + number(hh) + " of " + layer + " is above " + number(kHighestDamping) +
           ": hh is a fraction of critical damping, so 5 % is 0.05, not 5.");
    const double rho = layer_k.density;
    if (rho >= kLightestUnitWeight && rho <= kHeaviestUnitWeight)
      warn("rho = " + number(rho) + " of " + layer +
           " looks like a unit weight in kN/m³: rho is the density, in t/m³ the unit weight "
           "over 9.81 (1.8 for 17.7 kN/m³).");
    const double vel = layer_k.velocity;
    if (std::isfinite(vel) && vel > 0.0 && vel < kLowestVelocity)
      warn("vel = sqrt(gmod/rho) = " + number(vel) + " of " + layer + " is below " +
           number(kLowestVelocity) +
           " m/s (with thickl in m): gmod must be in kN/m² (a value in MPa is 1000 times too "
           "small) and rho in t/m³ (a unit weight in kN/m³ is 9.81 times too large).");
    if (std::isfinite(vel) && vel > kHighestVelocity)
      warn("vel = sqrt(gmod/rho) = " + number(vel) + " of " + layer + " is above " +
           number(kHighestVelocity) +
           " m/s (with thickl in m): gmod must be in kN/m² (a value in N/m² is 1000 times too "
           "large) and rho in t/m³.");
  }
  if (settings.ifrag > 0 && !input.record_file.empty()) {
    const std::filesystem::path given(input.record_file);
    if (const auto text = read_whole(given.is_absolute() ? given : dir / given))
      for (const std::string& w : record_warnings(*text, input.frag, input.record_file))
        warnings.push_back(w);
  }
  return warnings;
}

std::vector<std::string> record_warnings(std::string_view record_text, std::string_view frag,
                                         std::string_view record_name) {
  const RecordText record = record_after_frag(record_text, frag);
  std::size_t first = kNone;
  std::size_t count = 0;
  std::size_t most = 0;
  std::size_t values = 0;
  for (std::size_t i = 0; i < record.lines.size(); ++i) {
    // A record has thousands of lines: their items are looked at in place.
    std::size_t items = 0;
    std::size_t numbers = 0;
    bool ends_record = false;
    for_each_item(record.lines[i], [&](std::string_view item) {
      const bool numeric = is_number(item);
      if (items == 0 && !item.empty() && !numeric) ends_record = true;
      ++items;
      numbers += numeric ? 1 : 0;
    });
    if (items == 0) continue;
    if (ends_record) break;  // where the reader stops
    ++values;
    if (numbers > 1) {
      if (first == kNone) first = i;
      ++count;
      most = std::max(most, numbers);
    }
  }
  if (first == kNone) return {};
  return {"warning: record file " + std::string(record_name) + " line " +
          std::to_string(record.frag_line + first + 2) + " holds " + std::to_string(most) +
          " numbers (and " + std::to_string(count - 1) +
          " more lines hold several), but only the first number of each line is read, so the "
          "record has " +
          std::to_string(values) +
          " values: a layout with several values a line (PEER) or a time column? Write one "
          "value a line."};
}

std::string explain_refusal(std::string_view stop_lines, std::string_view input_text,
                            const std::filesystem::path& dir) {
  if (input_text.empty()) {
    std::error_code error;
    if (!std::filesystem::exists(dir / kInput, error))
      return std::string("There is no ") + kInput + " in " +
             (dir == "." ? std::string("this folder") : dir.string()) +
             ": vem-yx reads its input from that file in the run directory.";
    return std::string(kInput) + " is empty.";
  }
  const InputWalk walk(input_text);
  if (stop_lines.starts_with("**")) return explain_record(stop_lines, walk, dir);
  if (!walk.failure().empty()) return walk.failure() + ".";
  // The checks after the layers: the value is named; show where it stands.
  const std::string lines(stop_lines);
  const std::size_t layer_at = lines.find(" of layer ");
  if (layer_at != std::string::npos) {
    const int k = std::atoi(lines.c_str() + layer_at + 10);
    const std::size_t line = walk.layer_line(k);
    if (line == kNone)
      return "No layer line of /lyinf/ gives layer " + std::to_string(k) +
             ": nlay asks for the layers 1 to nlay, each on a line k thickl rho gmod hh.";
    return "Layer " + std::to_string(k) + " is given on " + line_ref(line) + ": \"" +
           walk.line(line) + "\".";
  }
  for (const char* section : {"/dainf/", "/tcinf/", "/lyinf/"})
    if (lines.find(std::string(" of ") +
                   (std::string_view(section) == "/lyinf/" ? "/layinf/" : section)) !=
        std::string::npos) {
      const std::size_t line = walk.values_line(section);
      if (line != kNone)
        return "The value is on " + line_ref(line) + ": \"" + walk.line(line) + "\".";
    }
  return "";
}

std::string companions_limit_note(std::string_view stop_lines) {
  const std::string companions = "the companions (vem-yx-motion, vem-yx-eql, vem-yx-suite) take ";
  const std::string values = std::to_string(common::kCompanionRecordCapacity);
  if (stop_lines.starts_with(" / nlay = ") && stop_lines.find(" is above ") != stop_lines.npos)
    return companions + "up to " + std::to_string(common::kCompanionLayerCapacity) + " layers.";
  const std::string_view ndat = " / ndat = ";
  if (stop_lines.starts_with(ndat) &&
      std::strtoll(std::string(stop_lines.substr(ndat.size())).c_str(), nullptr, 10) >
          common::kRecordCapacity)
    return companions + "ndat up to " + values + " and records of as many values.";
  if (stop_lines.starts_with("** Record is too long"))
    return companions + "records of up to " + values + " values, read whole when ndat is above " +
           std::to_string(common::kRecordCapacity) + ".";
  return "";
}

void write_diagnostics(const std::filesystem::path& dir, int stop_code, std::string_view stop_lines,
                       std::ostream& diagnostics) {
  const std::string text = read_whole(dir / kInput).value_or("");
  std::vector<std::string> warnings;
  if (!text.empty()) {
    std::istringstream input(text);
    std::ostringstream ignored;
    try {
      warnings = input_warnings(text, read_input_data(input, ignored), dir);
    } catch (const common::Stop&) {
      // Refused input has no values to judge; the layout of its text may explain the refusal.
      warnings = InputWalk(text).warnings();
    }
  }
  for (const std::string& warning : warnings) diagnostics << "vem-yx: " << warning << '\n';
  if (stop_code == common::kStopBadInput || stop_code == common::kStopNoData) {
    const std::string explanation = explain_refusal(stop_lines, text, dir);
    if (!explanation.empty()) diagnostics << "vem-yx: " << explanation << '\n';
    const std::string note = companions_limit_note(stop_lines);
    if (!note.empty()) diagnostics << "vem-yx: " << note << '\n';
  }
  diagnostics.flush();
}

}  // namespace run
