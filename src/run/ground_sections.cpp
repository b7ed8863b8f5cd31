#include "run/ground_sections.h"

#include <cmath>
#include <sstream>
#include <string>

#include "common/exit_status.h"
#include "common/run_files.h"
#include "common/text_input.h"
#include "run/load_run.h"

namespace run {

namespace {

[[noreturn]] void refuse(const std::string& what) {
  common::refuse(common::kExitBadInput, std::string(common::kInputFileName) +
                                            " cannot be used:\n / " + what + " in IDT-file /");
}

bool is_blank(std::string_view line) { return line.find_first_not_of(" \t") == line.npos; }

}  // namespace

std::optional<common::Split> read_split(std::string_view text, const InputSections& sections) {
  const std::optional<std::string_view> body = sections.body(text, kSplitSection);
  if (!body) return std::nullopt;
  std::istringstream stream{std::string(*body)};
  common::LineReader in(stream);
  std::string header;
  common::Split split;
  if (!in.next_line(header) ||
      common::read_free(in, {&split.fmax, &split.frac}) != common::FreeRead::kOk)
    refuse(std::string("Cannot read the values of ") + kSplitSection);
  if (!(split.fmax > 0.0)) refuse(std::string("fmax of ") + kSplitSection + " is not positive");
  if (!(split.frac > 0.0 && split.frac <= 1.0))
    refuse(std::string("frac of ") + kSplitSection + " is outside (0, 1]");
  return split;
}

std::optional<common::UnitWeights> read_unit_weights(std::string_view text,
                                                     const InputSections& sections) {
  const std::optional<std::string_view> body = sections.body(text, kEqlSection);
  if (!body) return std::nullopt;
  std::istringstream stream{std::string(*body)};
  common::LineReader in(stream);
  std::string header;
  double ratio = 0.0, tol = 0.0, maxit = 0.0;  // ratio, tol, maxit
  common::UnitWeights weights;
  if (!in.next_line(header) ||
      common::read_free(in, {&ratio, &tol, &maxit}) != common::FreeRead::kOk ||
      !in.next_line(header) ||
      common::read_free(in, {&weights.gwl, &weights.gamw, &weights.grav}) != common::FreeRead::kOk)
    return std::nullopt;
  if (!std::isfinite(weights.gwl) || !(weights.gamw >= 0.0) || !std::isfinite(weights.gamw) ||
      !(weights.grav > 0.0) || !std::isfinite(weights.grav))
    return std::nullopt;
  return weights;
}

MotionLocation read_motion_location(std::string_view text, const InputSections& sections,
                                    int n_layers) {
  MotionLocation location;
  const std::optional<std::string_view> body = sections.body(text, kMotionSection);
  if (!body) return location;
  std::istringstream stream{std::string(*body)};
  common::LineReader in(stream);
  std::string line;
  double acc_unit = 0.0;
  if (!in.next_line(line) || common::read_free(in, {&acc_unit}) != common::FreeRead::kOk)
    return location;
  bool found = false;
  while (!found && in.next_line(line)) {
    if (line.starts_with('/')) return location;  // the next section: no second group
    found = !is_blank(line);
  }
  if (!found) return location;
  const std::string section = kMotionSection;
  int inlay = n_layers;  // inlay
  int intype = 1;        // intype
  if (common::read_free(in, {&inlay, &intype}) != common::FreeRead::kOk)
    refuse("Cannot read inlay, intype of " + section);
  if (inlay < 1 || inlay > n_layers)
    refuse("inlay = " + std::to_string(inlay) + " of " + section + " is outside 1.." +
           std::to_string(n_layers));
  if (intype != 1 && intype != 2)
    refuse("intype = " + std::to_string(intype) + " of " + section + " is not 1 or 2");
  location.input_layer = inlay;
  location.type = static_cast<common::InputType>(intype);
  return location;
}

common::InputLocation location_on(const common::Ground& ground, int n_layers,
                                  std::optional<int> input_layer,
                                  std::optional<common::InputType> type) {
  common::InputLocation location;
  location.layer = ground.first_of(input_layer.value_or(n_layers));
  location.type = type.value_or(common::InputType::kOutcrop);
  return location;
}

}  // namespace run
