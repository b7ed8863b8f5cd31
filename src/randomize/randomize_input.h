// The randomized study as vem-yx.idt's optional section /rndin/ and the suite's command line
// give it: one item a line, NAME VALUE, each named as the option that overrides it.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "randomize/generators.h"
#include "run/load_run.h"

namespace CLI {
class App;
}

namespace randomize {

inline constexpr const char* kRandomizeSection = "/rndin/";

/// The most realizations a study takes: each becomes a run folder per motion.
inline constexpr int kMostRealizations = 100000;

/// The items of /rndin/ and the options of the same names (with "--" before them).
enum class Item : std::size_t {
  kRealizations,
  kSeed,
  kLayering,
  kLayeringC1,
  kLayeringC2,
  kLayeringC3,
  kVsModel,
  kVsSigma,
  kVsRho0,
  kVsDelta,
  kVsRho200,
  kVsD0,
  kVsB,
  kVsTruncation,
  kHalfspaceDepth,
  kCurves,
  kCount,
};
inline constexpr std::size_t kItemCount = static_cast<std::size_t>(Item::kCount);

/// An item's name ("vs-sigma").
std::string_view item_name(Item item);

/// The items as one source (the section or the command line) gives them: text, each checked
/// on its own already.
struct ItemValues {
  std::array<std::optional<std::string>, kItemCount> text;
  std::array<int, kItemCount> line{};  ///< the line of the input data file (from 1), in /rndin/

  const std::optional<std::string>& operator[](Item item) const {
    return text[static_cast<std::size_t>(item)];
  }
};

/// Whether `value` is a value `item` takes: empty when it is, else what it takes ("takes a
/// whole number from 1 to 100000, not \"x\"").
std::string check_item(Item item, std::string_view value);

/// /rndin/ of the input text `text` (its keys indexed by `sections`), or none without the
/// section. The section holds one item a line, NAME VALUE separated by blanks, up to the next
/// line starting with '/' or the end; blank lines and lines starting with '#' are passed over.
/// An unknown name, an item given twice, a line that is not NAME VALUE or a value the item does
/// not take is refused (common::Refusal, kExitBadInput) naming the line and the item.
std::optional<ItemValues> read_randomize_section(const std::string& text,
                                                 const run::InputSections& sections);

/// The options that override /rndin/, filled by the suite's command line.
struct RandomizeOptions {
  ItemValues items;
  std::optional<std::string> range;  ///< --realization-range FIRST,LAST
};

/// Adds --realizations, --seed, --realization-range and every other item's option to `app`
/// (in the group "Randomized grounds"), each checked by check_item() as CLI11 reads it.
void add_randomize_options(CLI::App& app, RandomizeOptions& options);

/// A randomized study: what every realization draws, and the part of it at hand.
struct Study {
  Randomization plan;
  int first = 1;  ///< the first realization of the part, from 1
  int last = 1;   ///< the last, at most plan.realizations
};

/// The study that /rndin/ (`section`, none without it) and the options ask for, each option
/// overriding the item of its name; none when neither asks for one. A named --vs-model sets
/// all six parameters and overrides the section's; --vs-sigma and the others override one
/// parameter of the section's model. Refuses (kExitBadInput) a study without realizations,
/// a range beyond them, and a model named together with its parameters in one source.
std::optional<Study> resolve_study(const std::optional<ItemValues>& section,
                                   const RandomizeOptions& options);

/// The whole of it for a loaded run: /rndin/ read from the run's text and resolved with the
/// options.
std::optional<Study> read_study(const run::LoadedRun& run, const RandomizeOptions& options);

}  // namespace randomize
