/*
 * Turns the randomize section of the input file and the matching command-line options into a
 * Study: a plan for the generators and the range of realizations to draw. Both sources are kept as
 * text per item, and both pass through check_item() before they are stored, which is why the
 * resolving code converts them without testing again. An option replaces the section's value for
 * the same item, with special rules for the velocity model and its parameters. Mistakes in the
 * section are refused with the line they stand on. A study exists as soon as the section or one of
 * the options is present.
 */
#include "randomize/randomize_input.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include "common/companion_cli.h"
#include "common/exit_status.h"
#include "common/run_files.h"
#include "common/stop.h"

namespace randomize {

namespace {

// Depths beyond 100 km are no ground's: a slip of the keyboard (1e9 for 1e3).
constexpr double kDeepest = 1e5;
// A law whose bounds keep less than this share of its draws would be drawn again for ever.
constexpr double kLeastKeptShare = 1e-3;
// Below it a layer's deviate would be drawn again some ten times in a hundred and more.
constexpr double kLeastTruncation = 0.1;

struct ItemInfo {
  std::string_view name;
  const char* value;  // the option's value in --help
  const char* help;
};

// The rows are indexed by the value of Item, and the section reader and the option loop turn a row
// index back into an Item. The order must therefore match the enumeration, and a moved row would
// attach a name to another item's check.
constexpr ItemInfo kItems[kItemCount] = {
    {"realizations", "N", "randomized grounds: realizations 1..N, each under every motion"},
    {"seed", "S", "realization k is a pure function of (S, k) (default 0)"},
    {"layering", "toro|none", "Toro's (1995) random layer interfaces (default none)"},
    {"layering-c1", "C1", "Toro's rate c1·(d + c2)^(−c3): c1 (default 1.98)"},
    {"layering-c2", "C2", "c2 [m] (default 10.86)"},
    {"layering-c3", "C3", "c3 (default 0.89)"},
    {"vs-model", "NAME|none",
     "Toro's (1995) Vs parameters: geomatrix-ab, geomatrix-cd, usgs-a, usgs-b, usgs-c, usgs-d; "
     "sets the six below"},
    {"vs-sigma", "S", "σ_ln of Vs"},
    {"vs-rho0", "R", "ρ0 of the thickness term of the correlation"},
    {"vs-delta", "M", "Δ [m] of the thickness term"},
    {"vs-rho200", "R", "ρ200 of the depth term"},
    {"vs-d0", "M", "d0 [m] of the depth term"},
    {"vs-b", "B", "b of the depth term"},
    {"vs-truncation", "K", "a layer's Vs deviate drawn again until |ε| <= K (0: none)"},
    {"halfspace-depth", "LAW",
     "fixed|uniform:LO,HI|normal:M,SD[,LO,HI]|lognormal:MED,S[,LO,HI] (metres; default fixed)"},
    {"curves", "darendeli|none",
     "one pair of deviates of Darendeli's (2001) curves per layer (default none)"},
};

const ItemInfo& info(Item item) { return kItems[static_cast<std::size_t>(item)]; }

// Builds only the tail of a message; the section reader puts the item and line in front of it.
std::string takes(std::string_view range, std::string_view text) {
  return "takes " + std::string(range) + ", not " + common::quoted(text);
}

// std::from_chars takes no leading plus, so one is removed here, but "+-5" keeps its plus and
// fails. The whole text must be consumed, so "1.5m" is refused. It also parses "inf" and "nan",
// which the finiteness test turns away.
std::optional<double> real(std::string_view text) {
  if (text.starts_with('+') && text.size() > 1 && text[1] != '-') text.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

// An unsigned std::from_chars accepts no minus, so "-1" fails instead of wrapping round. "1e3"
// fails because parsing stops at the e, and a value beyond 64 bits is reported as an error.
std::optional<std::uint64_t> whole(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The upper limit is inclusive; above_low decides whether the lower one is excluded.
std::optional<double> within(std::string_view text, double low, double high, bool above_low) {
  const std::optional<double> value = real(text);
  if (!value || !(above_low ? *value > low : *value >= low) || !(*value <= high))
    return std::nullopt;
  return value;
}

// Empty parts are kept: "1,,2" gives three parts and an empty text gives one. A stray comma thus
// reaches the number parser and is refused there. The parts are views into the given text and must
// not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Uses Φ(x) = erfc(−x/√2)/2, which also holds for infinite limits. From −1 to 1 it gives 0.8413 −
// 0.1587, about 0.683.
double normal_share(double low, double high) {  // of the standard normal within [low, high]
  return 0.5 * std::erfc(-high / std::sqrt(2.0)) - 0.5 * std::erfc(-low / std::sqrt(2.0));
}

constexpr const char* kDepthForms =
    "fixed, uniform:LO,HI, normal:M,SD[,LO,HI] or lognormal:MED,S[,LO,HI] (metres)";

// The law of the half-space depth, or what is wrong with it in `error`.
std::optional<HalfspaceDepth> depth_law(std::string_view text, std::string& error) {
  HalfspaceDepth law;
  if (text == "fixed") return law;
  // Without a colon the whole text is the name and no values are collected, so a bare "uniform"
  // falls through to the message that lists the forms.
  const std::size_t colon = text.find(':');
  const std::string_view name = text.substr(0, colon);
  std::vector<double> values;
  if (colon != std::string_view::npos) {
    for (const std::string_view part : split(text.substr(colon + 1), ',')) {
      const std::optional<double> value = real(part);
      if (!value) {
        error = takes(kDepthForms, text);
        return std::nullopt;
      }
      values.push_back(*value);
    }
  }
  // "uniform:20,60" gives a = 20 and b = 60. Nothing is drawn again under this law, so it skips
  // the check of the kept share below.
  if (name == "uniform" && values.size() == 2) {
    law.law = DepthLaw::kUniform;
    if (!(values[0] > 0.0 && values[0] < values[1] && values[1] <= kDeepest)) {
      error = takes("uniform:LO,HI with 0 < LO < HI <= 100000", text);
      return std::nullopt;
    }
  } else if ((name == "normal" || name == "lognormal") &&
             (values.size() == 2 || values.size() == 4)) {
    const bool normal = name == "normal";
    law.law = normal ? DepthLaw::kNormal : DepthLaw::kLognormal;
    // The second value is a standard deviation in metres for the normal law but a deviation of the
    // logarithm for the lognormal one, hence the different limits.
    const double spread_limit = normal ? kDeepest : 3.0;
    if (!(values[0] > 0.0 && values[0] <= kDeepest && values[1] > 0.0 &&
          values[1] <= spread_limit)) {
      error = takes(normal ? "normal:M,SD with M and SD above 0, at most 100000"
                           : "lognormal:MED,S with MED above 0, at most 100000, S above 0, at "
                             "most 3",
                    text);
      return std::nullopt;
    }
    // The optional bounds come as a pair; three values match no form and are refused.
    law.bounded = values.size() == 4;
    if (law.bounded) {
      law.low = values[2];
      law.high = values[3];
      if (!(law.low > 0.0 && law.low < law.high && law.high <= kDeepest)) {
        error = takes("bounds LO,HI with 0 < LO < HI <= 100000", text);
        return std::nullopt;
      }
    }
  } else {
    error = takes(kDepthForms, text);
    return std::nullopt;
  }
  law.a = values[0];
  law.b = values[1];
  // Works out in advance what share of draws draw_depth() would accept, so that a plan which would
  // redraw almost without end is refused while the input is being read.
  if (law.law != DepthLaw::kUniform) {
    const double infinity = std::numeric_limits<double>::infinity();
    // The lower limit is 0 even without bounds, because a depth that is not positive is drawn
    // again. For normal:50,20 the limits become −2.5 and infinity, a share of about 0.994; with
    // bounds 200,300 they become 7.5 and 12.5, and the law is refused.
    const double low = law.bounded ? law.low : 0.0;
    const double high = law.bounded ? law.high : infinity;
    const double share = law.law == DepthLaw::kNormal
                             ? normal_share((low - law.a) / law.b, (high - law.a) / law.b)
                             : normal_share(low > 0.0 ? std::log(low / law.a) / law.b : -infinity,
                                            std::log(high / law.a) / law.b);
    if (!(share >= kLeastKeptShare)) {
      error = "keeps less than 0.1 % of its draws within its bounds: " + common::quoted(text);
      return std::nullopt;
    }
  }
  return law;
}

// The two levels of optional say different things: an empty outer one means an unknown name, while
// an outer one holding an empty inner one means "none", a valid choice of no model. Callers that
// dereference the result rely on the name having been checked.
std::optional<std::optional<ToroVelocity>> vs_model(std::string_view text) {
  if (text == "none") return std::optional<ToroVelocity>();
  if (std::optional<ToroVelocity> model = toro_velocity_model(text)) return model;
  return std::nullopt;
}

struct Range {
  double low;
  double high;
  bool above_low;
  const char* text;
};

// The numeric items' ranges.
std::optional<Range> range_of(Item item) {
  // Each item that check_item() does not handle in a case of its own needs a range here, because
  // its default branch dereferences the result. The lower limit is excluded for c1, c2 and delta,
  // which the generators use as divisors.
  switch (item) {
    case Item::kLayeringC1:
      return Range{0.0, 100.0, true, "a number above 0, at most 100"};
    case Item::kLayeringC2:
      return Range{0.0, 1000.0, true, "a number of metres above 0, at most 1000"};
    case Item::kLayeringC3:
      return Range{0.0, 10.0, false, "a number from 0 to 10"};
    case Item::kVsSigma:
      return Range{0.0, 3.0, false, "a number from 0 to 3"};
    case Item::kVsRho0:
    case Item::kVsRho200:
      return Range{0.0, 1.0, false, "a number from 0 to 1"};
    case Item::kVsDelta:
      return Range{0.0, 1e4, true, "a number of metres above 0, at most 10000"};
    case Item::kVsD0:
      return Range{0.0, 1e4, false, "a number of metres from 0 to 10000"};
    case Item::kVsB:
      return Range{0.0, 10.0, false, "a number from 0 to 10"};
    default:
      return std::nullopt;
  }
}

// The text must have passed check_item(); an unparsable one would dereference an empty optional.
double number(const std::string& text) { return *real(text); }

[[noreturn]] void refuse_input(const std::string& what) {
  common::refuse(common::kExitBadInput, std::string(common::kInputFileName) +
                                            " cannot be used:\n / " + what + " in IDT-file /");
}

std::string in_section(Item item, int line) {
  return std::string(item_name(item)) + " of " + kRandomizeSection + " (line " +
         std::to_string(line) + ")";
}

// Lists the parameters a named model sets. Its order also decides which item is named when several
// would cause the same refusal.
constexpr Item kVsParameters[] = {Item::kVsSigma,  Item::kVsRho0, Item::kVsDelta,
                                  Item::kVsRho200, Item::kVsD0,   Item::kVsB};

// The default branch returns b, so this is meant only for items from kVsParameters. The reference
// lets the caller write straight into the model.
double& parameter(ToroVelocity& model, Item item) {
  switch (item) {
    case Item::kVsSigma:
      return model.sigma_ln;
    case Item::kVsRho0:
      return model.rho0;
    case Item::kVsDelta:
      return model.delta;
    case Item::kVsRho200:
      return model.rho200;
    case Item::kVsD0:
      return model.d0;
    default:
      return model.b;
  }
}

// A named model and its parameters from one source contradict each other.
void refuse_model_with_parameters(const ItemValues& values, bool options) {
  // Looks at one source at a time, so a model in the section with a parameter among the options is
  // allowed. A written "none" counts as a given model here and also conflicts with parameters
  // beside it.
  if (!values[Item::kVsModel]) return;
  for (const Item item : kVsParameters) {
    if (!values[item]) continue;
    // A conflict among options is a usage error; one in the section is bad input and names both
    // lines.
    if (options)
      common::refuse(common::kExitUsage, "--vs-model sets --" + std::string(item_name(item)) +
                                             ": give one or the other; see vem-yx-suite --help");
    refuse_input(in_section(item, values.line[static_cast<std::size_t>(item)]) + " and vs-model " +
                 "(line " + std::to_string(values.line[static_cast<std::size_t>(Item::kVsModel)]) +
                 "): a named model sets all six parameters, give one or the other");
  }
}

// Settles the velocity model from both sources. The conflict checks come first, so that afterwards
// a named model and parameters can only meet when they come from different sources.
std::optional<ToroVelocity> resolve_velocity(const std::optional<ItemValues>& section,
                                             const ItemValues& options) {
  refuse_model_with_parameters(options, true);
  if (section) refuse_model_with_parameters(*section, false);
  // A model named among the options replaces everything the section says about velocities, its
  // single parameters included. "none" here switches the variation off.
  if (options[Item::kVsModel]) return *vs_model(*options[Item::kVsModel]);
  std::optional<ToroVelocity> model;
  if (section && (*section)[Item::kVsModel]) model = *vs_model(*(*section)[Item::kVsModel]);
  // Picks the option when it is set and otherwise the section's value. It returns a reference, so
  // the text is not copied.
  auto given = [&](Item item) -> const std::optional<std::string>& {
    return options[item] || !section ? options[item] : (*section)[item];
  };
  bool any = false;
  for (const Item item : kVsParameters) any = any || given(item).has_value();
  if (!any) return model;
  if (!model) {
    // Without a model nothing supplies a sigma, and the default of 0 would leave the velocities
    // unvaried. At least one parameter is known to be given at this point, so the loop below finds
    // it and refuses in the manner of its source.
    if (!given(Item::kVsSigma)) {
      for (const Item item : kVsParameters) {
        if (!given(item)) continue;
        if (options[item])
          common::refuse(common::kExitUsage, "--" + std::string(item_name(item)) +
                                                 " needs --vs-sigma or a --vs-model; see "
                                                 "vem-yx-suite --help");
        refuse_input(in_section(item, section->line[static_cast<std::size_t>(item)]) +
                     " needs vs-sigma or a vs-model");
      }
    }
    model = ToroVelocity{};  // no correlation unless the parameters give one
  }
  // Overlays the given parameters and leaves the others as they are. With usgs-c in the section
  // and --vs-sigma 0.2, sigma becomes 0.2 while rho0 stays 0.99 and delta 3.9.
  for (const Item item : kVsParameters)
    if (given(item)) parameter(*model, item) = number(*given(item));
  return model;
}

}  // namespace

std::string_view item_name(Item item) { return info(item).name; }

// Returns an empty string for an accepted value and otherwise the end of an error message. The
// section reader and the command-line validators share it, so both sources follow the same ranges.
std::string check_item(Item item, std::string_view value) {
  switch (item) {
    case Item::kRealizations: {
      const std::optional<std::uint64_t> n = whole(value);
      // The limit is compared as an unsigned 64-bit number, before resolve_study() narrows the
      // count to int.
      if (!n || *n < 1 || *n > static_cast<std::uint64_t>(kMostRealizations))
        return takes("a whole number from 1 to " + std::to_string(kMostRealizations), value);
      return {};
    }
    case Item::kSeed:
      if (!whole(value)) return takes("a whole number from 0 to 18446744073709551615", value);
      return {};
    case Item::kLayering:
      return value == "toro" || value == "none" ? std::string() : takes("toro or none", value);
    case Item::kCurves:
      return value == "darendeli" || value == "none" ? std::string()
                                                     : takes("darendeli or none", value);
    case Item::kVsModel:
      return vs_model(value) ? std::string()
                             : takes(std::string("one of ") + kToroModelNames + " or none", value);
    case Item::kVsTruncation: {
      const std::optional<double> k = real(value);
      if (!k || !(*k == 0.0 || (*k >= kLeastTruncation && *k <= 10.0)))
        return takes("0 or a number from 0.1 to 10", value);
      return {};
    }
    case Item::kHalfspaceDepth: {
      std::string error;
      // Only the message matters here; the law itself is parsed again in resolve_study().
      depth_law(value, error);
      return error;
    }
    default: {
      const Range range = *range_of(item);
      return within(value, range.low, range.high, range.above_low) ? std::string()
                                                                   : takes(range.text, value);
    }
  }
}

// Reads NAME VALUE lines up to the next section. A missing section gives no value at all, while an
// empty one gives a set with nothing filled in, which still asks for a study.
std::optional<ItemValues> read_randomize_section(const std::string& text,
                                                 const run::InputSections& sections) {
  const std::optional<std::string_view> body = sections.body(text, kRandomizeSection);
  if (!body) return std::nullopt;
  ItemValues values;
  // The loop adds one more before the number is used, so the first line of the body is reported as
  // key_line + 2: a key_line of 9 gives 11.
  int line_number = static_cast<int>(*sections.key_line(kRandomizeSection)) + 1;
  std::string_view rest = *body;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line without a newline leaves nothing over, which ends the loop.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++line_number;
    // Only a slash in the first column ends the section; an indented one is read as an item name
    // and refused.
    if (line.starts_with('/')) break;  // the next section
    // Removes the carriage return of files with Windows line ends, which would otherwise become
    // part of the value.
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(" \t");
    // A # opens a comment only as the first character that is not blank. After a value it counts
    // as more text, and the line is refused.
    if (first == std::string_view::npos || line[first] == '#') continue;
    line.remove_prefix(first);
    // Trailing blanks must go before the line is split: a gap found below then surely has text
    // after it, so the search for the start of the value succeeds.
    line.remove_suffix(line.size() - line.find_last_not_of(" \t") - 1);
    const std::size_t gap = line.find_first_of(" \t");
    const std::string_view name = line.substr(0, gap);
    const std::string_view value = gap == std::string_view::npos
                                       ? std::string_view()
                                       : line.substr(line.find_first_not_of(" \t", gap));
    const std::string where = "line " + std::to_string(line_number) + " of " + kRandomizeSection;
    std::optional<Item> item;
    for (std::size_t i = 0; i < kItemCount; ++i)
      if (kItems[i].name == name) item = static_cast<Item>(i);
    if (!item)
      refuse_input(where + " names no item: " + common::quoted(name) + " (the items: " +
                   "realizations, seed, layering, layering-c1, layering-c2, layering-c3, " +
                   "vs-model, vs-sigma, vs-rho0, vs-delta, vs-rho200, vs-d0, vs-b, " +
                   "vs-truncation, halfspace-depth, curves)");
    // Refuses both a missing value and one containing blanks, so each item is a single word.
    if (value.empty() || value.find_first_of(" \t") != std::string_view::npos)
      refuse_input(in_section(*item, line_number) + " is not NAME VALUE: " + common::quoted(line));
    const auto index = static_cast<std::size_t>(*item);
    // A repeated item is refused rather than letting the last one win, and the stored line number
    // points to the first.
    if (values.text[index])
      refuse_input(in_section(*item, line_number) + " is given before, on line " +
                   std::to_string(values.line[index]));
    if (const std::string error = check_item(*item, value); !error.empty())
      refuse_input(in_section(*item, line_number) + ' ' + error);
    // The value is copied out of the view, and its line is kept because resolve_velocity() reports
    // conflicts only after the whole section has been read.
    values.text[index] = std::string(value);
    values.line[index] = line_number;
  }
  return values;
}

// Registers one option per row of kItems and the range option. The callbacks write into options
// through references, so that object must stay in place until the command line has been parsed.
void add_randomize_options(CLI::App& app, RandomizeOptions& options) {
  const std::string group = "Randomized grounds";
  for (std::size_t i = 0; i < kItemCount; ++i) {
    const auto item = static_cast<Item>(i);
    // Bound to this row's own slot; the callback captures the reference, not the loop index.
    std::optional<std::string>& target = options.items.text[i];
    app.add_option_function<std::string>(
           "--" + std::string(kItems[i].name),
           [&target](const std::string& value) { target = value; },
           std::string(kItems[i].help) + "; overrides " + kRandomizeSection + " of vem-yx.idt")
        ->option_text(kItems[i].value)
        ->group(group)
        ->check(CLI::Validator([item](std::string& value) { return check_item(item, value); }, ""));
  }
  // The range is kept as text and split again in resolve_study(), once the number of realizations
  // is known.
  app.add_option_function<std::string>(
         "--realization-range", [&options](const std::string& value) { options.range = value; },
         "prepare or run realizations FIRST to LAST only (parts give the same files as the "
         "whole)")
      ->option_text("FIRST,LAST")
      ->group(group)
      ->check(CLI::Validator(
          [](std::string& value) {
            const std::vector<std::string_view> parts = split(value, ',');
            const auto first = parts.size() == 2 ? whole(parts[0]) : std::nullopt;
            const auto last = parts.size() == 2 ? whole(parts[1]) : std::nullopt;
            // The study's own count may come from the input file, so only the general limit can be
            // tested here.
            if (!first || !last || *first < 1 || *first > *last ||
                *last > static_cast<std::uint64_t>(kMostRealizations))
              return takes("FIRST,LAST, whole numbers with 1 <= FIRST <= LAST", value);
            return std::string();
          },
          ""));
}

// Merges section and options into one plan. No value means that no randomized study was asked for,
// which differs from a study with nothing switched on.
std::optional<Study> resolve_study(const std::optional<ItemValues>& section,
                                   const RandomizeOptions& options) {
  // A range alone counts as a request for a study; without a number of realizations from either
  // source it is then refused.
  bool any_option = options.range.has_value();
  for (const auto& text : options.items.text) any_option = any_option || text.has_value();
  if (!section && !any_option) return std::nullopt;
  // Options win item by item, so a single option changes one value and keeps the rest of the
  // section.
  auto given = [&](Item item) -> std::optional<std::string> {
    if (options.items[item]) return options.items[item];
    if (section) return (*section)[item];
    return std::nullopt;
  };
  Study study;
  Randomization& plan = study.plan;
  const std::optional<std::string> realizations = given(Item::kRealizations);
  if (!realizations)
    common::refuse(common::kExitBadInput,
                   std::string("a randomized study needs its number of realizations: "
                               "realizations in ") +
                       kRandomizeSection + " of " + common::kInputFileName + " or --realizations");
  // The dereference and the narrowing to int both rely on check_item() having accepted the text.
  plan.realizations = static_cast<int>(*whole(*realizations));
  if (const auto seed = given(Item::kSeed)) plan.seed = *whole(*seed);
  // An absent item compares unequal to the text, so it means the same as "none". The three rate
  // constants are read only under "toro", each keeping its default when not given.
  if (given(Item::kLayering) == "toro") {
    ToroLayering layering;
    if (const auto c1 = given(Item::kLayeringC1)) layering.c1 = number(*c1);
    if (const auto c2 = given(Item::kLayeringC2)) layering.c2 = number(*c2);
    if (const auto c3 = given(Item::kLayeringC3)) layering.c3 = number(*c3);
    plan.layering = layering;
  }
  plan.velocity = resolve_velocity(section, options.items);
  if (const auto k = given(Item::kVsTruncation)) plan.truncation = number(*k);
  if (const auto law = given(Item::kHalfspaceDepth)) {
    std::string error;
    // The text has been accepted before, so the law is present and the error stays empty.
    plan.halfspace_depth = *depth_law(*law, error);
  }
  plan.curves = given(Item::kCurves) == "darendeli";
  // Without a range the whole study is drawn. "3,7" in a study of 10 sets first to 3 and last to
  // 7, and the numbers keep their meaning because each realization depends on its own number and
  // not on where the range starts.
  study.first = 1;
  study.last = plan.realizations;
  if (options.range) {
    const std::vector<std::string_view> parts = split(*options.range, ',');
    study.first = static_cast<int>(*whole(parts[0]));
    study.last = static_cast<int>(*whole(parts[1]));
    // Testing the last number is enough, since the option's check has already made sure that the
    // first is not beyond it.
    if (study.last > plan.realizations)
      common::refuse(common::kExitBadInput,
                     "--realization-range " + *options.range + " goes beyond the " +
                         std::to_string(plan.realizations) + " realizations of the study");
  }
  return study;
}

// Reads the section before merging, so a mistake in the file is refused even when an option would
// have replaced the faulty value.
std::optional<Study> read_study(const run::LoadedRun& run, const RandomizeOptions& options) {
  return resolve_study(read_randomize_section(run.text, run.sections), options);
}

}  // namespace randomize
