// The input data file of the strain-compatible ground: the input with new layer lines.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/settings.h"
#include "eql/eql_input.h"
#include "eql/section_reader.h"
#include "run/load_run.h"

namespace eql {

/// Where the lines that the copy changes lie in the input text, and what they hold.
struct InputLayout {
  LineSpan layer_lines;      ///< the nlay layer lines of /lyinf/
  std::vector<double> gmod;  ///< gmod of layers 1..nlay as read (a later line wins)
  bool has_record = false;   ///< ifrag > 0: the record file name line exists
  std::size_t record_line = 0;
  std::string record_name;  ///< columns 16..45 of that line, trailing blanks removed
};

/// Reads the layout of an input text that the run's reader has accepted; `sections` is the
/// index of its keys.
InputLayout read_input_layout(const std::string& text, const run::InputSections& sections);

/// `text` with its layer lines replaced by one line "k thickl rho gmod hh" per layer (values
/// written so that they read back exactly), without the lines of /eqlin/ and /eqtab/, and,
/// when `record_name` is given, with that record file name in columns 16..45 of the record
/// file name line. Every other line as in `text`.
std::string strain_compatible_input(const std::string& text, const InputLayout& layout,
                                    const EqlInput& eql_input,
                                    std::span<const common::Layer> layers,
                                    const std::optional<std::string>& record_name);

}  // namespace eql
