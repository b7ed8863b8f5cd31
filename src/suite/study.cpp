#include "suite/study.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "common/companion_files.h"
#include "common/exit_status.h"
#include "common/ground.h"
#include "common/stop.h"
#include "eql/curve_models.h"
#include "eql/eql_input.h"
#include "eql/input_copy.h"
#include "suite/motion_list.h"

namespace suite {

namespace {

/// The input's lines, each with its line end.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

bool is_key_line(std::string_view line) { return !line.empty() && line[0] == '/'; }

bool has_key(std::string_view line, std::string_view key) {
  return line.substr(0, std::min<std::size_t>(7, line.size())) == key.substr(0, 7);
}

/// The first blank-separated word of a line.
std::string_view first_word(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const std::size_t end = line.find_first_of(" \t\r\n,", start);
  return line.substr(start, end == std::string_view::npos ? end : end - start);
}

/// What follows the first word of a line, its line end removed.
std::string after_first_word(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  std::size_t end = line.find_first_of(" \t,", start);
  if (end == std::string_view::npos) return {};
  std::string rest(line.substr(end));
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.pop_back();
  return rest;
}

/// The input layer (from 1) a realization layer lying from `top` to `bottom` was drawn from: the
/// input's soil layer at its mid-depth, the deepest soil layer below the input's soil.
int input_layer_at(const std::vector<common::Layer>& input, double top, double bottom) {
  const double mid = 0.5 * (top + bottom);
  double depth = 0.0;
  const int soil = static_cast<int>(input.size()) - 1;
  for (int i = 0; i < soil; ++i) {
    depth += input[static_cast<std::size_t>(i)].thickness;
    if (mid < depth) return i + 1;
  }
  return std::max(soil, 1);
}

/// The pieces of the realization's input that differ from the base input.
struct NewSections {
  std::vector<common::Layer> layers;     ///< /lyinf/: the computational layers
  std::vector<std::string> curve_lines;  ///< /eqlin/'s curve lines, without their line ends
  std::optional<std::string> eqtab;      ///< a new /eqtab/, in place of the input's
};

struct BaseLayout {
  std::size_t lyinf_key = 0;
  std::size_t layers_last = 0;
  bool eqlin = false;
  std::size_t ncurv_line = 0;
  std::size_t curves_last = 0;
  bool eqtab = false;
  eql::LineSpan eqtab_lines;
};

std::string build_input(const std::vector<std::string_view>& lines, const BaseLayout& layout,
                        const NewSections& sections) {
  std::string out;
  std::string_view dropping;  // the key of the section being dropped
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::string ending = line.ends_with("\r\n") ? "\r\n" : "\n";
    if (is_key_line(line)) {
      dropping = has_key(line, "/split/") ? "/split/" : has_key(line, "/rndin/") ? "/rndin/" : "";
    }
    if (!dropping.empty()) continue;
    if (layout.eqtab && sections.eqtab && i >= layout.eqtab_lines.first &&
        i <= layout.eqtab_lines.last)
      continue;
    if (i == layout.lyinf_key + 2) {
      out += "  " + std::to_string(sections.layers.size()) + ending;
      continue;
    }
    if (i > layout.lyinf_key + 3 && i <= layout.layers_last) {
      if (i == layout.lyinf_key + 4) {
        for (std::size_t j = 0; j < sections.layers.size(); ++j) {
          const common::Layer& layer = sections.layers[j];
          out += "  " + std::to_string(j + 1);
          for (const double value :
               {layer.thickness, layer.density, layer.modulus, layer.damping_ratio})
            out += "  " + common::csv_number(value);
          out += ending;
        }
      }
      continue;
    }
    if (layout.eqlin && i == layout.ncurv_line) {
      out += "  " + std::to_string(sections.curve_lines.size()) + ending;
      continue;
    }
    if (layout.eqlin && i > layout.ncurv_line + 1 && i <= layout.curves_last) {
      if (i == layout.ncurv_line + 2)
        for (const std::string& curve : sections.curve_lines) out += curve + ending;
      continue;
    }
    out += line;
  }
  if (sections.eqtab) {
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += *sections.eqtab;
  }
  return out;
}

[[noreturn]] void refuse_input(const std::string& what) {
  common::refuse(common::kExitBadInput, "vem-yx.idt: " + what);
}

}  // namespace

std::string realization_folder_name(int number, int count) {
  std::string digits = std::to_string(number);
  const std::size_t width = std::max<std::size_t>(3, std::to_string(count).size());
  return "r" + std::string(width - std::min(width, digits.size()), '0') + digits;
}

std::string realization_input(const run::LoadedRun& base, const randomize::Realization& realization,
                              bool curves) {
  if (base.input_layer)
    refuse_input(
        "a randomized study takes the motion at the top of the half-space: its grounds have "
        "other layers, so the second group of /motin/ (inlay, intype) is not taken");
  const std::vector<std::string_view> lines = lines_of(base.text);
  BaseLayout layout;
  const auto lyinf = base.sections.key_line("/lyinf/");
  const eql::InputLayout input_layout = eql::read_input_layout(base.text, base.sections);
  if (!lyinf || input_layout.layer_lines.first != *lyinf + 4)
    refuse_input(
        "a randomized study needs /lyinf/ laid out as the key, a header, nlay, a header and "
        "the layer lines");
  layout.lyinf_key = *lyinf;
  layout.layers_last = input_layout.layer_lines.last;

  NewSections sections;
  const common::Ground ground = common::split_ground(realization.layers, base.split);
  if (ground.size() > static_cast<std::size_t>(common::kCompanionLayerCapacity))
    common::refuse(common::kExitBadInput, "realization " + std::to_string(realization.number) +
                                              " has " + std::to_string(ground.size()) +
                                              " computational layers; the companions take " +
                                              std::to_string(common::kCompanionLayerCapacity));
  sections.layers = ground.layers;

  const std::vector<common::Layer>& input_layers = base.input.layers;
  eql::EqlInput eql_input;
  if (base.sections.has(run::kEqlSection)) {
    try {
      eql_input =
          eql::read_eql_input(base.text, base.sections, static_cast<int>(input_layers.size()));
    } catch (const common::Stop& stop) {
      throw common::refusal_of(stop, "vem-yx.idt");
    }
    const std::size_t ncurv = eql_input.curve_lines.size();
    layout.eqlin = true;
    layout.curves_last = eql_input.eqlin_lines.last;
    if (layout.curves_last + 1 < ncurv + 2 ||
        layout.curves_last + 1 - ncurv - 2 <= *base.sections.key_line(run::kEqlSection))
      refuse_input("a randomized study needs the curve lines of /eqlin/ one a line");
    layout.ncurv_line = layout.curves_last + 1 - ncurv - 2;
    // The text after k of each input layer's curve line (a later line wins).
    std::vector<std::optional<std::string>> line_of(input_layers.size() + 1);
    std::vector<bool> linear(input_layers.size() + 1, true);
    for (std::size_t c = 0; c < ncurv; ++c) {
      const std::string_view text = lines[layout.ncurv_line + 2 + c];
      const auto& curve = eql_input.curve_lines[c];
      if (first_word(text) != std::to_string(curve.layer))
        refuse_input("a randomized study needs the curve lines of /eqlin/ one a line");
      const auto k = static_cast<std::size_t>(curve.layer);
      line_of[k] = after_first_word(text);
      linear[k] = curve.model == eql::CurveModel::kLinear;
    }
    layout.eqtab = eql_input.has_eqtab;
    layout.eqtab_lines = eql_input.eqtab_lines;

    // Every computational soil layer follows the curve of the input layer it was drawn from.
    std::vector<int> drawn_from(ground.size() - 1);
    std::vector<double> realization_top(realization.layers.size() + 1, 0.0);
    for (std::size_t i = 0; i < realization.layers.size(); ++i)
      realization_top[i + 1] = realization_top[i] + realization.layers[i].thickness;
    std::vector<std::size_t> varied;  // the computational layers (from 0) whose curves vary
    for (std::size_t j = 0; j + 1 < ground.size(); ++j) {
      const auto r = static_cast<std::size_t>(ground.layer[j] - 1);
      const int m = input_layer_at(input_layers, realization_top[r], realization_top[r + 1]);
      drawn_from[j] = m;
      const auto& text = line_of[static_cast<std::size_t>(m)];
      if (!text) continue;
      sections.curve_lines.push_back("  " + std::to_string(j + 1) + *text);
      if (curves && !linear[static_cast<std::size_t>(m)]) varied.push_back(j);
    }
    if (curves && !varied.empty()) {
      // The mean curves of each layer at its stress in this ground, then varied and tabulated.
      const std::string mean_text = build_input(lines, layout, sections);
      const run::InputSections mean_sections(mean_text);
      std::vector<eql::LayerCurve> layer_curves;
      try {
        const eql::EqlInput mean_input =
            eql::read_eql_input(mean_text, mean_sections, static_cast<int>(sections.layers.size()));
        layer_curves = eql::layer_curves(mean_input, sections.layers);
      } catch (const common::Stop& stop) {
        throw common::refusal_of(stop,
                                 "vem-yx.idt, realization " + std::to_string(realization.number));
      }
      const randomize::CurveSigma sigma{eql::darendeli_g_ratio_sd, eql::darendeli_damping_sd};
      std::vector<double> strains;
      for (int d = kCurveLeastDecade * kCurvePointsPerDecade;
           d <= kCurveMostDecade * kCurvePointsPerDecade; ++d)
        strains.push_back(std::pow(10.0, static_cast<double>(d) / kCurvePointsPerDecade));
      std::string eqtab = "/eqtab/ curves of realization " + std::to_string(realization.number) +
                          " varied by Darendeli's deviates\n   ntab\n  " +
                          std::to_string(varied.size()) + "\n";
      sections.curve_lines.clear();
      std::size_t next_varied = 0;
      for (std::size_t j = 0; j + 1 < ground.size(); ++j) {
        const auto& text = line_of[static_cast<std::size_t>(drawn_from[j])];
        if (!text) continue;
        if (next_varied == varied.size() || varied[next_varied] != j) {
          sections.curve_lines.push_back("  " + std::to_string(j + 1) + *text);
          continue;
        }
        ++next_varied;
        sections.curve_lines.push_back("  " + std::to_string(j + 1) + "  3  " +
                                       std::to_string(next_varied));
        std::vector<double> g_ratio;
        std::vector<double> damping;
        for (const double strain : strains) {
          const eql::CurveValue value =
              eql::layer_curve_value(layer_curves[j], strain, sections.layers[j].damping_ratio);
          g_ratio.push_back(value.g_ratio);
          damping.push_back(value.damping_pct);
        }
        const auto r = static_cast<std::size_t>(ground.layer[j] - 1);
        randomize::vary_curves(g_ratio, damping, realization.eps_g.at(r), realization.eps_d.at(r),
                               sigma);
        eqtab += "   layer " + std::to_string(j + 1) + ": strain[%]  G/Gmax  damping[%]\n  " +
                 std::to_string(strains.size()) + "\n";
        for (std::size_t p = 0; p < strains.size(); ++p)
          eqtab += "  " + common::csv_number(strains[p]) + "  " + common::csv_number(g_ratio[p]) +
                   "  " + common::csv_number(damping[p]) + "\n";
      }
      sections.eqtab = eqtab;
    }
  }
  return build_input(lines, layout, sections);
}

}  // namespace suite
