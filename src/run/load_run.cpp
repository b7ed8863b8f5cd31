#include "run/load_run.h"

#include <ostream>
#include <sstream>
#include <streambuf>

#include "common/companion_files.h"
#include "common/exit_status.h"
#include "common/run_files.h"
#include "common/stop.h"
#include "common/text_input.h"
#include "run/ground_sections.h"
#include "run/record_file.h"
#include "spectral/record_filter.h"

namespace run {

namespace {

namespace fs = std::filesystem;

/// Far beyond any ground a companion takes, yet a bound on what a hostile file can claim.
constexpr std::size_t kLargestInput = 64u << 20;

/// Takes whatever is written and keeps nothing: the echo and the failure lines are the run
/// files' business.
class DiscardBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::string shown(const fs::path& dir) {
  return dir == "." ? std::string("this folder") : dir.string();
}

std::string read_input_text(const fs::path& dir) {
  const fs::path path = dir / common::kInputFileName;
  std::error_code error;
  if (!fs::exists(fs::status(path, error)))
    common::refuse(common::kExitBadInput, std::string("there is no ") + common::kInputFileName +
                                              " in " + shown(dir) +
                                              ": name a run folder, or run in one");
  return common::read_text_file(path, common::kInputFileName, kLargestInput);
}

}  // namespace

InputSections::InputSections(std::string_view text) {
  std::size_t line = 0;
  for (std::size_t start = 0; start < text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (text[start] == '/') {
      std::string_view content =
          text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
      if (content.ends_with('\r')) content.remove_suffix(1);
      std::string key = common::columns(content, 1, 7);
      if (!find(key)) keys_.push_back({std::move(key), line, next});
    }
    start = next;
  }
}

const InputSections::Key* InputSections::find(std::string_view key) const {
  for (const Key& entry : keys_)
    if (entry.key == key) return &entry;
  return nullptr;
}

std::optional<std::size_t> InputSections::key_line(std::string_view key) const {
  const Key* entry = find(key);
  if (!entry) return std::nullopt;
  return entry->line;
}

std::optional<std::string_view> InputSections::body(std::string_view text,
                                                    std::string_view key) const {
  const Key* entry = find(key);
  if (!entry) return std::nullopt;
  return text.substr(std::min(entry->body, text.size()));
}

std::string LoadedRun::shown_dir() const { return shown(dir); }

std::string beyond_vem_yx(const RunInput& input) {
  std::string reason;
  const std::size_t layers = input.layers.size();
  if (layers > static_cast<std::size_t>(common::kLayerCapacity))
    reason = "the ground has " + std::to_string(layers) + " layers, vem-yx takes " +
             std::to_string(common::kLayerCapacity);
  const int ndat = input.settings.n_points;
  if (ndat > common::kRecordCapacity) {
    if (!reason.empty()) reason += "; ";
    reason += "ndat is " + std::to_string(ndat) + ", vem-yx takes at most " +
              std::to_string(common::kRecordCapacity);
  }
  return reason;
}

std::string beyond_vem_yx(std::string_view input_text) {
  DiscardBuffer discard_buffer;
  std::ostream discard(&discard_buffer);
  try {
    std::istringstream input{std::string(input_text)};
    return beyond_vem_yx(read_input_data(input, discard, companion_limits()));
  } catch (const common::Stop&) {
    return "";
  }
}

namespace {

LoadedRun load(const fs::path& dir, bool with_record) {
  LoadedRun run;
  run.dir = dir;
  run.text = read_input_text(dir);
  DiscardBuffer discard_buffer;
  std::ostream discard(&discard_buffer);
  try {
    std::istringstream input(run.text);
    run.input = read_input_data(input, discard, companion_limits());
    if (with_record) run.record = read_run_record(run.input, dir, discard);
  } catch (const common::Stop& stop) {
    throw common::refusal_of(stop,
                             std::string(common::kInputFileName) + " or its record cannot be used");
  }
  run.settings = run.input.settings;
  if (with_record) run.settings.n_points = static_cast<int>(run.record.size());
  run.sections = InputSections(run.text);
  run.beyond_vem_yx = beyond_vem_yx(run.input);
  run.split = read_split(run.text, run.sections);
  run.ground = common::split_ground(run.input.layers, run.split);
  if (run.ground.size() > common::kMostComputationalLayers)
    common::refuse(common::kExitBadInput,
                   std::string(common::kInputFileName) + " cannot be used:\n / fmax, frac of " +
                       kSplitSection + " split the ground into more than " +
                       std::to_string(common::kMostComputationalLayers) + " layers in IDT-file /");
  const int n_layers = static_cast<int>(run.input.layers.size());
  const MotionLocation location = read_motion_location(run.text, run.sections, n_layers);
  run.input_layer = location.input_layer;
  run.input_type = location.type;
  run.input_location = location_on(run.ground, n_layers, location.input_layer, location.type);
  return run;
}

}  // namespace

LoadedRun load_run(const fs::path& dir) { return load(dir, true); }

LoadedRun load_input(const fs::path& dir) { return load(dir, false); }

void require_record(const LoadedRun& run, const std::string& purpose) {
  if (!run.has_record())
    common::refuse(common::kExitNoData, std::string(common::kInputFileName) +
                                            " names no record (ifrag = " +
                                            std::to_string(run.settings.ifrag) + "): " + purpose);
}

int filter_passes(const common::Settings& settings) { return settings.ifinp > 0 ? 2 : 1; }

std::vector<double> analysed_record(const common::Settings& settings, std::vector<double> record) {
  const spectral::FilterSettings filter{settings.time_step, settings.bandwidth, settings.low_cut,
                                        settings.high_cut};
  const spectral::TransformPlan plan(record.size());
  try {
    for (int pass = 0; pass < filter_passes(settings); ++pass)
      spectral::filter_record(record, filter, plan);
  } catch (const common::Stop& stop) {
    throw common::refusal_of(stop, "the record cannot be filtered as vem-yx filters it");
  }
  return record;
}

}  // namespace run
