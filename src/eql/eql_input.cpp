#include "eql/eql_input.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "common/stop.h"
#include "common/text_input.h"
#include "eql/section_reader.h"

namespace eql {

namespace {

using common::FreeRead;

// The bounds of values that no soil or test comes near, where the formulas would overflow.
constexpr double kLargestPlasticityIndex = 1000.0;  // PI [%]
constexpr double kLargestDarendeliValue = 1000.0;   // OCR, K0, frequency [Hz]
constexpr double kLargestCycles = 1e6;
// Every iteration stays in iterations.csv: the iteration's memory is bounded by this many.
constexpr int kLargestMaxit = 1000;

constexpr const char* kEqlin = run::kEqlSection;
constexpr const char* kEqtab = run::kEqlTableSection;

[[noreturn]] void refuse(const std::string& what) {
  throw common::Stop(common::kStopBadInput, " / " + what + " in IDT-file /");
}

std::string number(int value) { return std::to_string(value); }

void read_values(SectionReader& in, const char* section,
                 std::initializer_list<common::FreeTarget> targets) {
  if (in.read(targets) != FreeRead::kOk)
    refuse(std::string("Cannot read the values of ") + section);
}

void skip_header(SectionReader& in, const char* section) {
  if (!in.skip_line()) refuse(std::string("Cannot read the values of ") + section);
}

/// The name on the line of a model-4 curve line, which the free-format reader cannot read:
/// the third item of the line that holds `k` and `model`, items separated by blanks or commas.
std::string read_table_name(SectionReader& in, std::streampos start) {
  in.go_to(start);
  std::string line;
  std::vector<std::string> items;
  while (items.empty() && in.next_line(line)) {
    std::string item;
    for (const char c : line) {
      if (c == ' ' || c == '\t' || c == ',') {
        if (!item.empty()) items.push_back(item);
        item.clear();
      } else {
        item += c;
      }
    }
    if (!item.empty()) items.push_back(item);
  }
  return items.size() >= 3 ? items[2] : std::string();
}

std::string known_table_names() {
  std::string names;
  for (const std::string_view name : published_table_names()) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

/// Refuses a damping [%] outside [0, kLargestMinDamping]: with the Masing damping (below
/// 2/π = 63.7 %) the damping stays below 100 %.
constexpr double kLargestMinDamping = 30.0;

void check_min_damping(double dmin, const std::string& where) {
  if (!(dmin >= 0.0) || !(dmin <= kLargestMinDamping))
    refuse("Dmin" + where + " is outside [0, 30] %");
}

CurveLine read_curve_line(SectionReader& in, int line, int n_layers) {
  const std::string where = " of curve line " + number(line) + " of " + kEqlin;
  CurveLine curve;
  int model = 0;
  // The model says how many values the line holds: read it, then the whole group again.
  const std::streampos start = in.position();
  if (in.read({&curve.layer, &model}) != FreeRead::kOk)
    refuse("Cannot read curve line " + number(line) + " of " + kEqlin);
  if (curve.layer < 1 || curve.layer > n_layers)
    refuse("Layer number " + number(curve.layer) + where + " is outside 1.." + number(n_layers));
  DarendeliSoil& soil = curve.soil;
  MenqSoil& gravel = curve.gravel;
  HyperbolicCurve& hyperbolic = curve.hyperbolic;
  double pi = 0.0;
  FreeRead read = FreeRead::kOk;
  switch (model) {
    case 1:
      curve.model = CurveModel::kLinear;
      break;
    case 2:
      curve.model = CurveModel::kDarendeli;
      in.go_to(start);
      read = in.read({&curve.layer, &model, &soil.plasticity_index, &soil.ocr, &soil.k0,
                      &soil.frequency, &soil.cycles});
      break;
    case 3:
      curve.model = CurveModel::kTable;
      in.go_to(start);
      read = in.read({&curve.layer, &model, &curve.table});
      break;
    case 4:
      curve.model = CurveModel::kPublished;
      curve.table_name = read_table_name(in, start);
      break;
    case 5:
      curve.model = CurveModel::kMenq;
      in.go_to(start);
      read = in.read({&curve.layer, &model, &gravel.uniformity, &gravel.mean_diameter, &gravel.k0,
                      &gravel.cycles});
      break;
    case 6:
      curve.model = CurveModel::kVardanegaBolton;
      in.go_to(start);
      read = in.read({&curve.layer, &model, &pi, &hyperbolic.min_damping});
      break;
    case 7:
      curve.model = CurveModel::kModifiedHyperbolic;
      in.go_to(start);
      read = in.read({&curve.layer, &model, &hyperbolic.reference_strain, &hyperbolic.beta,
                      &hyperbolic.exponent, &hyperbolic.min_damping});
      break;
    default:
      refuse("model " + number(model) + where + " is not 1 to 7");
  }
  if (read != FreeRead::kOk) refuse("Cannot read curve line " + number(line) + " of " + kEqlin);
  if (curve.model != CurveModel::kLinear && curve.layer == n_layers)
    refuse("Layer " + number(curve.layer) + where + " is the half-space, which stays linear");
  if (curve.model == CurveModel::kDarendeli) {
    if (soil.plasticity_index < 0.0) refuse("PI" + where + " is negative");
    if (!(soil.ocr > 0.0)) refuse("OCR" + where + " is not positive");
    if (soil.k0 < 0.0) refuse("K0" + where + " is negative");
    if (!(soil.frequency > 0.0)) refuse("frequency" + where + " is not positive");
    if (!(soil.cycles > 0.0)) refuse("number of cycles" + where + " is not positive");
    // Darendeli fitted his curves on tests of ordinary soils: far beyond them (PI of 1e308,
    // K0 of 1e308) the formulas overflow and say nothing.
    if (!(soil.plasticity_index <= kLargestPlasticityIndex))
      refuse("PI" + where + " is above " + number(static_cast<int>(kLargestPlasticityIndex)));
    if (!(soil.ocr <= kLargestDarendeliValue)) refuse("OCR" + where + " is above 1000");
    if (!(soil.k0 <= kLargestDarendeliValue)) refuse("K0" + where + " is above 1000");
    if (!(soil.frequency <= kLargestDarendeliValue))
      refuse("frequency" + where + " is above 1000 Hz");
    if (!(soil.cycles <= kLargestCycles)) refuse("number of cycles" + where + " is above 1e6");
  } else if (curve.model == CurveModel::kPublished) {
    if (curve.table_name.empty())
      refuse("Cannot read the table name" + where + " (k 4 name, on one line)");
    const std::optional<TableCurve> table = published_table(curve.table_name);
    if (!table)
      refuse("Table name " + common::quoted(curve.table_name) + where + " is not one of " +
             known_table_names());
    curve.published = *table;
  } else if (curve.model == CurveModel::kMenq) {
    // Cu = D60/D10 is 1 at least; beyond 1000 (and D50 beyond 1 m) no soil Menq tested.
    if (!(gravel.uniformity >= 1.0) || !(gravel.uniformity <= kLargestDarendeliValue))
      refuse("Cu" + where + " is outside [1, 1000]");
    if (!(gravel.mean_diameter > 0.0) || !(gravel.mean_diameter <= kLargestDarendeliValue))
      refuse("D50" + where + " is outside (0, 1000] mm");
    if (!(gravel.k0 >= 0.0) || !(gravel.k0 <= kLargestDarendeliValue))
      refuse("K0" + where + " is outside [0, 1000]");
    if (!(gravel.cycles > 0.0) || !(gravel.cycles <= kLargestCycles))
      refuse("number of cycles" + where + " is outside (0, 1e6]");
  } else if (curve.model == CurveModel::kVardanegaBolton) {
    if (!(pi > 0.0) || !(pi <= kLargestPlasticityIndex))
      refuse("PI" + where + " is outside (0, 1000]");
    check_min_damping(hyperbolic.min_damping, where);
    hyperbolic = vardanega_bolton_curve(pi, hyperbolic.min_damping);
  } else if (curve.model == CurveModel::kModifiedHyperbolic) {
    // Beyond these the backbone is a step or flat at any strain a ground can have.
    if (!(hyperbolic.reference_strain > 0.0) || !(hyperbolic.reference_strain <= 100.0))
      refuse("reference strain" + where + " is outside (0, 100] %");
    if (!(hyperbolic.beta > 0.0) || !(hyperbolic.beta <= 1000.0))
      refuse("beta" + where + " is outside (0, 1000]");
    if (!(hyperbolic.exponent >= 0.1) || !(hyperbolic.exponent <= 3.0))
      refuse("s" + where + " is outside [0.1, 3]");
    check_min_damping(hyperbolic.min_damping, where);
  }
  return curve;
}

TableCurve read_table(SectionReader& in, int number_of_table) {
  const std::string table = " of table " + number(number_of_table) + " of " + kEqtab;
  TableCurve curve;
  int npts = 0;
  if (!in.skip_line() || in.read({&npts}) != FreeRead::kOk) refuse("Cannot read npts" + table);
  if (npts < 1) refuse("npts = " + number(npts) + table + " is below 1");
  for (int i = 1; i <= npts; ++i) {
    const std::string point = " of point " + number(i) + table;
    double strain = 0.0;
    double g_ratio = 0.0;
    double damping = 0.0;
    if (in.read({&strain, &g_ratio, &damping}) != FreeRead::kOk)
      refuse("Cannot read point " + number(i) + table);
    if (!(strain > 0.0) || !std::isfinite(strain))
      refuse("strain" + point + " is not a positive number");
    if (i > 1 && !(strain > curve.strain_pct.back()))
      refuse("strain" + point + " is not above the strain before");
    if (!(g_ratio > 0.0) || g_ratio > 1.0) refuse("G/Gmax" + point + " is outside (0, 1]");
    if (!(damping >= 0.0) || !(damping < 100.0))
      refuse("damping" + point + " is outside [0, 100) %");
    curve.strain_pct.push_back(strain);
    curve.g_ratio.push_back(g_ratio);
    curve.damping_pct.push_back(damping);
  }
  return curve;
}

bool is_blank(const std::string& line) {
  return line.find_first_not_of(" \t\r") == std::string::npos;
}

/// The optional group after the curve lines, as /motin/ has one: a header line, then the mode's
/// name as the first item of the next line; none when the next section (or the end) comes
/// before a name.
std::optional<EqlMode> read_mode(SectionReader& in) {
  const std::streampos start = in.position();
  std::string line;
  bool found = false;
  while (!found && in.next_line(line)) {
    if (line.starts_with('/')) break;
    found = !is_blank(line);
  }
  if (!found) {
    in.go_to(start);
    return std::nullopt;
  }
  std::string name;
  while (name.empty() && in.next_line(line)) {
    if (line.starts_with('/')) break;
    const std::size_t first = line.find_first_not_of(" \t,");
    if (first == std::string::npos) continue;
    name = line.substr(first, line.find_first_of(" \t,\r", first) - first);
  }
  // A stray line before the next section is no group.
  if (name.empty()) {
    in.go_to(start);
    return std::nullopt;
  }
  const std::optional<EqlMode> mode = eql_mode_named(name);
  if (!mode)
    refuse("Mode " + common::quoted(name) + " of " + kEqlin + " is not one of " + kEqlModeNames);
  return mode;
}

}  // namespace

EqlInput read_eql_input(const std::string& text, const run::InputSections& sections, int n_layers) {
  EqlInput input;
  SectionReader in(text, sections);
  if (!in.find(kEqlin)) refuse(std::string("There is no ") + kEqlin + " section");
  skip_header(in, kEqlin);
  read_values(in, kEqlin, {&input.ratio, &input.tol, &input.maxit});
  skip_header(in, kEqlin);
  read_values(in, kEqlin, {&input.gwl, &input.gamw, &input.grav});
  int ncurv = 0;
  skip_header(in, kEqlin);
  read_values(in, kEqlin, {&ncurv});
  if (!(input.ratio > 0.0) || input.ratio > 1.0)
    refuse(std::string("ratio of ") + kEqlin + " is outside (0, 1]");
  if (!(input.tol > 0.0)) refuse(std::string("tol of ") + kEqlin + " is not positive");
  if (!std::isfinite(input.tol)) refuse(std::string("tol of ") + kEqlin + " is not finite");
  if (input.maxit < 1) refuse("maxit = " + number(input.maxit) + " of " + kEqlin + " is below 1");
  if (input.maxit > kLargestMaxit)
    refuse("maxit = " + number(input.maxit) + " of " + kEqlin + " is above " +
           number(kLargestMaxit));
  if (!std::isfinite(input.gwl)) refuse(std::string("gwl of ") + kEqlin + " is not a number");
  if (input.gamw < 0.0 || !std::isfinite(input.gamw))
    refuse(std::string("gamw of ") + kEqlin + " is not a number of 0 or more");
  if (!(input.grav > 0.0) || !std::isfinite(input.grav))
    refuse(std::string("grav of ") + kEqlin + " is not a positive number");
  if (ncurv < 0) refuse("ncurv = " + number(ncurv) + " of " + kEqlin + " is negative");
  skip_header(in, kEqlin);
  for (int line = 1; line <= ncurv; ++line)
    input.curve_lines.push_back(read_curve_line(in, line, n_layers));
  input.eqlin_lines = in.span();
  // A section whose lines ran into the next key (no curve header after ncurv = 0) has ended.
  const std::size_t body =
      static_cast<std::size_t>(sections.body(text, kEqlin)->data() - text.data());
  const std::size_t reached =
      std::min(static_cast<std::size_t>(static_cast<std::streamoff>(in.position())), text.size());
  const std::string_view passed =
      std::string_view(text).substr(body, reached - std::min(body, reached));
  if (!passed.starts_with('/') && passed.find("\n/") == std::string_view::npos) {
    input.mode = read_mode(in);
    if (input.mode) input.mode_lines = {input.eqlin_lines.last + 1, in.span().last};
  }

  if (in.find(kEqtab)) {
    input.has_eqtab = true;
    int ntab = 0;
    skip_header(in, kEqtab);
    read_values(in, kEqtab, {&ntab});
    if (ntab < 0) refuse("ntab = " + number(ntab) + " of " + kEqtab + " is negative");
    for (int t = 1; t <= ntab; ++t) input.tables.push_back(read_table(in, t));
    input.eqtab_lines = in.span();
  }
  for (std::size_t n = 0; n < input.curve_lines.size(); ++n) {
    const CurveLine& curve = input.curve_lines[n];
    if (curve.model == CurveModel::kTable &&
        (curve.table < 1 || static_cast<std::size_t>(curve.table) > input.tables.size()))
      refuse("Table " + number(curve.table) + " of curve line " + number(static_cast<int>(n) + 1) +
             " of " + kEqlin + " is not in " + kEqtab);
  }
  return input;
}

std::vector<LayerCurve> layer_curves(const EqlInput& input, std::span<const common::Layer> layers) {
  const int n_layers = static_cast<int>(layers.size());
  std::vector<double> thickness;
  std::vector<double> density;
  for (const common::Layer& layer : layers) {
    thickness.push_back(layer.thickness);
    density.push_back(layer.density);
  }
  std::vector<LayerCurve> curves(static_cast<std::size_t>(std::max(n_layers - 1, 0)));
  // A layer named on several lines follows its last line.
  for (std::size_t n = 0; n < input.curve_lines.size(); ++n) {
    const CurveLine& line = input.curve_lines[n];
    const auto j = static_cast<std::size_t>(line.layer - 1);
    LayerCurve curve;
    curve.model = line.model;
    const std::string where = " of curve line " + number(static_cast<int>(n) + 1) + " of " + kEqlin;
    if (line.model == CurveModel::kDarendeli || line.model == CurveModel::kMenq) {
      const bool menq = line.model == CurveModel::kMenq;
      const double vertical =
          vertical_effective_stress(thickness, density, j, input.gwl, input.gamw, input.grav);
      const double mean = mean_effective_stress(vertical, menq ? line.gravel.k0 : line.soil.k0);
      if (!(mean > 0.0))
        refuse("Mean effective stress at the middle of layer " + number(line.layer) + where +
               " is not positive");
      if (!std::isfinite(mean))
        refuse("Mean effective stress at the middle of layer " + number(line.layer) + where +
               " is not finite (check grav, gamw and K0)");
      const double mean_atm = mean / kAtmosphereKpa;
      curve.darendeli =
          menq ? menq_curve(line.gravel, mean_atm) : darendeli_curve(line.soil, mean_atm);
      const DarendeliCurve& fit = curve.darendeli;
      if (menq) {
        // a = 0.86 + 0.1·log10 σ'm: flat or rising moduli below about 3e−9 atm, and Dmin
        // past 100 % for no soil at all.
        if (!(fit.curvature > 0.0) || !(fit.min_damping < 100.0) || !(fit.reference_strain > 0.0) ||
            !std::isfinite(fit.reference_strain))
          refuse("Menq's curve" + where +
                 " is out of range (curvature not positive or minimum damping not below 100 %): "
                 "check Cu, D50 and the stress at mid-layer");
        curves[j] = curve;
        continue;
      }
      // Only the frequency's term of Dmin can turn it negative: 1 + phi10·ln(f) <= 0.
      if (!(fit.min_damping > 0.0) && line.soil.frequency < 1.0)
        refuse("Minimum damping" + where + " is not positive (frequency too low)");
      if (!(fit.min_damping > 0.0 && fit.min_damping < 100.0) || !(fit.reference_strain > 0.0) ||
          !std::isfinite(fit.reference_strain) || !std::isfinite(fit.scaling))
        refuse("Darendeli's curve" + where +
               " is out of range (minimum damping not within (0, 100) % or reference strain "
               "not positive): check PI, OCR, frequency, cycles and the stress at mid-layer");
    } else if (line.model == CurveModel::kTable) {
      curve.table = input.tables[static_cast<std::size_t>(line.table - 1)];
    } else if (line.model == CurveModel::kPublished) {
      curve.table = line.published;
    } else {
      curve.hyperbolic = line.hyperbolic;
    }
    curves[j] = curve;
  }
  return curves;
}

}  // namespace eql
