#include "eql/input_copy.h"

#include <algorithm>

#include "common/companion_files.h"
#include "common/fields.h"
#include "common/text_input.h"

namespace eql {

namespace {

std::string trim_trailing_blanks(std::string text) {
  const std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

bool within(const LineSpan& span, std::size_t line) {
  return line >= span.first && line <= span.last;
}

bool within(const std::optional<LineSpan>& span, std::size_t line) {
  return span && within(*span, line);
}

bool is_blank(std::string_view line) { return line.find_first_not_of(" \t\r") == line.npos; }

}  // namespace

InputLayout read_input_layout(const std::string& text, const run::InputSections& sections) {
  InputLayout layout;
  SectionReader in(text, sections);
  if (in.find("/lyinf/")) {
    int n_layers = 0;
    in.skip_line();
    layout.n_layers_lines.first = in.lines_read();
    in.read({&n_layers});
    layout.n_layers_lines.last = in.lines_read() - 1;
    in.skip_line();
    layout.layer_lines.first = in.lines_read();
    layout.gmod.assign(static_cast<std::size_t>(std::max(n_layers, 0)), 0.0);
    // Empty items keep the value of the line before, as the run's reader keeps them.
    int k = 0;
    double gmod = 0.0;
    for (int line = 1; line <= n_layers; ++line) {
      double thickness = 0.0;
      double density = 0.0;
      double damping = 0.0;
      if (in.read({&k, &thickness, &density, &gmod, &damping}) != common::FreeRead::kOk) break;
      if (k >= 1 && k <= n_layers) layout.gmod[static_cast<std::size_t>(k - 1)] = gmod;
    }
    layout.layer_lines.last = in.lines_read() - 1;
  }
  // /split/ and /motin/ as the run's reader reads them; both were accepted with the run.
  if (in.find("/split/")) {
    double fmax = 0.0;
    double frac = 0.0;
    if (in.skip_line() && in.read({&fmax, &frac}) == common::FreeRead::kOk)
      layout.split_lines = LineSpan{in.key_line(), in.lines_read() - 1};
  }
  if (in.find("/motin/")) {
    double acc_unit = 0.0;
    std::string line;
    bool header = false;
    if (in.skip_line() && in.read({&acc_unit}) == common::FreeRead::kOk)
      while (!header && in.next_line(line) && !line.starts_with('/')) header = !is_blank(line);
    if (header) {
      const std::size_t first = in.lines_read();
      if (in.read({&layout.input_layer, &layout.input_type}) == common::FreeRead::kOk)
        layout.motion_location_lines = LineSpan{first, in.lines_read() - 1};
    }
  }
  if (in.find("/file_f")) {
    int ifrag = 0;
    in.skip_line();
    if (in.read({&ifrag}) == common::FreeRead::kOk && ifrag > 0 && in.skip_line()) {
      layout.record_line = in.lines_read();
      std::string line;
      if (in.next_line(line)) {
        layout.has_record = true;
        layout.record_name = trim_trailing_blanks(common::columns(line, 16, 30));
      }
    }
  }
  return layout;
}

std::string strain_compatible_input(const std::string& text, const InputLayout& layout,
                                    const EqlInput& eql_input,
                                    std::span<const common::Layer> layers,
                                    const std::optional<std::string>& record_name,
                                    const common::Ground* split) {
  std::string out;
  std::size_t line = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string_view whole(text.data() + start, end - start);
    const bool dropped = within(eql_input.eqlin_lines, line) ||
                         (eql_input.mode && within(eql_input.mode_lines, line)) ||
                         (eql_input.has_eqtab && within(eql_input.eqtab_lines, line)) ||
                         (split && within(layout.split_lines, line));
    const std::string ending = whole.ends_with("\r\n") ? "\r\n" : "\n";
    if (split && within(layout.n_layers_lines, line)) {
      if (line == layout.n_layers_lines.first) out += "  " + std::to_string(layers.size()) + ending;
    } else if (split && within(layout.motion_location_lines, line)) {
      if (line == layout.motion_location_lines->first)
        out += "  " + std::to_string(split->first_of(layout.input_layer) + 1) + "  " +
               std::to_string(layout.input_type) + ending;
    } else if (within(layout.layer_lines, line)) {
      // The new lines end as the input's lines end.
      if (line == layout.layer_lines.first) {
        for (std::size_t j = 0; j < layers.size(); ++j) {
          out += "  " + std::to_string(j + 1);
          // The shortest text that reads back as the same double (the run's reader accepts
          // only finite values, so none is left empty).
          for (const double value :
               {layers[j].thickness, layers[j].density, layers[j].modulus, layers[j].damping_ratio})
            out += "  " + common::csv_number(value);
          out += ending;
        }
      }
    } else if (!dropped && record_name && layout.has_record && line == layout.record_line) {
      const std::string_view content =
          whole.substr(0, whole.size() - (whole.ends_with("\r\n") ? 2 : whole.ends_with('\n')));
      std::string changed = common::columns(content, 1, 15) + common::a_field(*record_name, 30);
      if (content.size() > 45) changed += content.substr(45);
      out += trim_trailing_blanks(changed);
      out += whole.substr(content.size());
    } else if (!dropped) {
      out += whole;
    }
    start = end;
    ++line;
  }
  return out;
}

}  // namespace eql
