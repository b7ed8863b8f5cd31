// The input data file of the strain-compatible ground: the input with new layer lines.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/ground.h"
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
  std::string record_name;              ///< columns 16..45 of that line, trailing blanks removed
  LineSpan n_layers_lines;              ///< the line(s) of nlay in /lyinf/
  std::optional<LineSpan> split_lines;  ///< /split/, key line to its values
  /// The line(s) of inlay and intype of /motin/'s second group, and their values, when given.
  std::optional<LineSpan> motion_location_lines;
  int input_layer = 0;  // inlay
  int input_type = 1;   // intype
};

/// Reads the layout of an input text that the run's reader has accepted; `sections` is the
/// index of its keys.
InputLayout read_input_layout(const std::string& text, const run::InputSections& sections);

/// `text` with its layer lines replaced by one line "k thickl rho gmod hh" per layer (values
/// written so that they read back exactly), without the lines of /eqlin/ and /eqtab/, and,
/// when `record_name` is given, with that record file name in columns 16..45 of the record
/// file name line. Every other line as in `text`.
///
/// With `split` (the computational ground of a text with /split/, of which `layers` are the
/// layers) the copy describes that ground itself: nlay is its number of layers, /split/ is left
/// out (the reduced moduli would split otherwise), and inlay of /motin/ names the computational
/// layer at the top of the input layer it named.
std::string strain_compatible_input(const std::string& text, const InputLayout& layout,
                                    const EqlInput& eql_input,
                                    std::span<const common::Layer> layers,
                                    const std::optional<std::string>& record_name,
                                    const common::Ground* split = nullptr);

}  // namespace eql
