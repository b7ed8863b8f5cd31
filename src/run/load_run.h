// A run folder as every companion reads it: the input data file once, the settings and layers
// as vem-yx reads them, the record, the record as the analysis uses it, and the companions' own
// sections of the input, found through one index of the file's keys.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ground.h"
#include "common/settings.h"
#include "run/input_data.h"

namespace run {

/// Where the keyed sections of an input text start. A key is what columns 1..7 of a line hold
/// when column 1 is '/' (so "/file_frag/" is "/file_f"); as vem-yx reads its own sections, the
/// first line with a key counts and later ones are passed over.
class InputSections {
 public:
  InputSections() = default;
  explicit InputSections(std::string_view text);

  bool has(std::string_view key) const { return find(key) != nullptr; }
  /// The line of the key, counted from 0.
  std::optional<std::size_t> key_line(std::string_view key) const;
  /// The text from the line after the key's line to the end of `text` (the text the index was
  /// made of): what the section's reader reads. Empty without the key.
  std::optional<std::string_view> body(std::string_view text, std::string_view key) const;

 private:
  struct Key {
    std::string key;
    std::size_t line = 0;
    std::size_t body = 0;  // offset of the next line
  };
  const Key* find(std::string_view key) const;
  std::vector<Key> keys_;
};

/// The companions' sections of "vem-yx.idt"; vem-yx itself reads none of them.
inline constexpr const char* kMotionSection = "/motin/";
inline constexpr const char* kEqlSection = "/eqlin/";
inline constexpr const char* kEqlTableSection = "/eqtab/";

/// A run folder's input and record, read as vem-yx reads them, within the companions' limits
/// (common::kCompanionLayerCapacity layers, ndat up to common::kCompanionRecordCapacity).
struct LoadedRun {
  std::filesystem::path dir;   ///< the run folder
  std::string text;            ///< vem-yx.idt as read
  RunInput input;              ///< as read: settings.n_points is ndat as written
  common::Settings settings;   ///< as the run analyses: n_points is N, the record's length
  std::vector<double> record;  ///< N values: the record zero-filled, or zeros without a record
  InputSections sections;      ///< of `text`
  std::optional<common::Split> split;  ///< /split/, when given
  common::Ground ground;               ///< input.layers as computed: split as /split/ says
  /// Where /motin/ gives the motion on `ground` (the top of the half-space, as an outcrop
  /// motion, unless its second group says otherwise), and that group as written.
  common::InputLocation input_location;
  std::optional<int> input_layer;               ///< inlay of /motin/, when given
  std::optional<common::InputType> input_type;  ///< intype of /motin/, when given
  /// Why vem-yx itself cannot run this folder ("the ground has 45 layers, vem-yx takes 20");
  /// empty when it can.
  std::string beyond_vem_yx;

  bool has_record() const { return settings.ifrag > 0; }
  /// Whether vem-yx itself takes this ground and record (nlay <= 20, ndat <= 10000).
  bool vem_yx_can_run() const { return beyond_vem_yx.empty(); }
  /// The text after a section's key line, or none without the section.
  std::optional<std::string_view> section(std::string_view key) const {
    return sections.body(text, key);
  }
  /// The folder as messages name it.
  std::string shown_dir() const;
};

/// Reads "vem-yx.idt" in the run folder `dir` and the record it names as vem-yx does, writing
/// nothing, but within the companions' limits (companion_limits(); the record as
/// read_run_record() says), then /split/ and the second group of /motin/. Where vem-yx would
/// stop on a ground or record within its own limits, a common::Refusal carries its console
/// lines and its exit status; a folder without a readable vem-yx.idt (missing, not a plain
/// file, too large to be an input) is refused before that, and a bad /split/ or /motin/ (2)
/// after it, as is a split into more than common::kMostComputationalLayers layers.
LoadedRun load_run(const std::filesystem::path& dir);

/// As load_run() without the record: `record` empty and `settings` as read. For a program that
/// makes run folders from an input whose record is named by each folder.
LoadedRun load_input(const std::filesystem::path& dir);

/// Why vem-yx cannot run `input` (read within the companions' limits): its layers beyond 20,
/// its ndat beyond 10000; empty when it can. Within these, the record a companion reads is the
/// one vem-yx reads.
std::string beyond_vem_yx(const RunInput& input);
/// The same for the text of an input data file, read without its record; empty also when the
/// input cannot be read at all (vem-yx then tells why).
std::string beyond_vem_yx(std::string_view input_text);

/// Refuses (no record data) a run without a record: `purpose` says what it would have been for.
void require_record(const LoadedRun& run, const std::string& purpose);

/// How many times the analysis filters the record: once always, and once before when ifinp
/// asks for it; the spectra of Acci-yx.frd belong to the record after all of them.
int filter_passes(const common::Settings& settings);

/// The record as the analysis uses it: filtered filter_passes() times. A filter vem-yx would
/// refuse is refused with its status.
std::vector<double> analysed_record(const common::Settings& settings, std::vector<double> record);

}  // namespace run
