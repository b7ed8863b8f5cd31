// The sections of the input data file that only the strain-compatible analysis reads.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/settings.h"
#include "eql/curve_models.h"
#include "eql/curves.h"
#include "eql/eql_mode.h"
#include "eql/section_reader.h"
#include "eql/soil.h"
#include "run/load_run.h"

namespace eql {

/// One curve line of /eqlin/: layer k follows curve `model`.
struct CurveLine {
  int layer = 0;  // k
  CurveModel model = CurveModel::kLinear;
  DarendeliSoil soil;          ///< model 2
  int table = 0;               ///< model 3: the number of a table of /eqtab/, from 1
  std::string table_name;      ///< model 4: the name of a published table
  TableCurve published;        ///< model 4: that table
  MenqSoil gravel;             ///< model 5
  HyperbolicCurve hyperbolic;  ///< models 6 (from PI and Dmin) and 7
};

/// The settings of the strain-compatible analysis.
struct EqlInput {
  double ratio = 0.65;  // ratio: effective strain over peak strain
  double tol = 1.0;     // tol: convergence tolerance [%]
  int maxit = 10;       // maxit
  double gwl = 0.0;     // gwl: depth of the water table, units of thickl
  double gamw = 0.0;    // gamw: unit weight of water
  double grav = 0.0;    // grav: turns rho into unit weight
  std::vector<CurveLine> curve_lines;
  /// The optional group after the curve lines: how the effective strains are taken.
  std::optional<EqlMode> mode;
  std::vector<TableCurve> tables;  ///< the tables of /eqtab/, table 1 first
  /// Its lines up to the last curve line (what a randomized study rewrites), and those of the
  /// mode's group after them, when given.
  LineSpan eqlin_lines;
  LineSpan mode_lines;
  bool has_eqtab = false;
  LineSpan eqtab_lines;
};

/// Reads /eqlin/ and, when present, /eqtab/ from the input data file's text `text`, whose keys
/// `sections` indexes (a header line after the key; free-format values), for a ground of
/// `n_layers` layers. Refuses values it cannot use with a common::Stop (9999) whose line names
/// the section and the item.
EqlInput read_eql_input(const std::string& text, const run::InputSections& sections, int n_layers);

/// The curves of layers 1..nlay − 1 of `layers` (the half-space is always linear): Darendeli's
/// and Menq's at the mean effective stress at mid-layer, in atmospheres from the stresses of
/// `thickl` and `rho` in kN and m. Refuses (common::Stop 9999) a Darendeli or Menq layer whose
/// stress or minimum damping is not positive.
std::vector<LayerCurve> layer_curves(const EqlInput& input, std::span<const common::Layer> layers);

}  // namespace eql
