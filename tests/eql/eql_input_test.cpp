#include "eql/eql_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "run/load_run.h"
#include "test_util.h"

namespace {

/// Reads the sections as the program does: through the index of the text's keys.
eql::EqlInput read_eql_input(const std::string& text, int n_layers) {
  return eql::read_eql_input(text, run::InputSections(text), n_layers);
}

const std::string kLayers =
    "/lyinf/\n nlay\n 4\n No. thickl rho gmod hh\n"
    " 1 4.0 1.7 24480.0 0.05\n 2 6.0 1.8 44800.0 0.05\n 3 8.0 1.9 87120.0 0.04\n"
    " 4 0.0 2.1 887250.0 0.02\n";

const std::string kEqlin =
    "/eqlin/ strain-compatible soil\n"
    "  ratio tol[%] maxit\n"
    "  0.6, 0.5, 12\n"
    "  gwl gamw grav\n"
    "  2.0 9.81 9.81\n"
    "  ncurv\n"
    "  3\n"
    "  k model p...\n"
    "  1 2 15.0 1.5 0.6 2.0 15\n"
    "  2 3 1\n"
    "  3 1\n";

const std::string kEqtab =
    "/eqtab/\n ntab\n 1\n table 1: clay\n 3\n"
    " 0.0001 1.0 1.0\n 0.01 0.7 4.0\n 1.0 0.1 18.0\n";

/// The ground of kLayers as the run's reader gives it.
std::vector<common::Layer> four_layers() {
  return {{4.0, 1.7, 24480.0, 120.0, 0.05},
          {6.0, 1.8, 44800.0, std::sqrt(44800.0 / 1.8), 0.05},
          {8.0, 1.9, 87120.0, std::sqrt(87120.0 / 1.9), 0.04},
          {0.0, 2.1, 887250.0, 650.0, 0.02}};
}

TEST(EqlInput, ReadsBothSectionsAndWhereTheyLie) {
  const std::string text = "title\n" + kLayers + kEqlin + "other\n" + kEqtab + "tail\n";
  const eql::EqlInput input = read_eql_input(text, 4);
  EXPECT_EQ(input.ratio, 0.6);
  EXPECT_EQ(input.tol, 0.5);
  EXPECT_EQ(input.maxit, 12);
  EXPECT_EQ(input.gwl, 2.0);
  EXPECT_EQ(input.gamw, 9.81);
  EXPECT_EQ(input.grav, 9.81);
  ASSERT_EQ(input.curve_lines.size(), 3u);
  const eql::CurveLine& sand = input.curve_lines[0];
  EXPECT_EQ(sand.layer, 1);
  EXPECT_EQ(sand.model, eql::CurveModel::kDarendeli);
  EXPECT_EQ(sand.soil.plasticity_index, 15.0);
  EXPECT_EQ(sand.soil.ocr, 1.5);
  EXPECT_EQ(sand.soil.k0, 0.6);
  EXPECT_EQ(sand.soil.frequency, 2.0);
  EXPECT_EQ(sand.soil.cycles, 15.0);
  EXPECT_EQ(input.curve_lines[1].model, eql::CurveModel::kTable);
  EXPECT_EQ(input.curve_lines[1].table, 1);
  EXPECT_EQ(input.curve_lines[2].model, eql::CurveModel::kLinear);
  ASSERT_EQ(input.tables.size(), 1u);
  EXPECT_EQ(input.tables[0].g_ratio, (std::vector<double>{1.0, 0.7, 0.1}));
  EXPECT_EQ(input.tables[0].damping_pct, (std::vector<double>{1.0, 4.0, 18.0}));
  // Lines from 0: "title", 8 layer lines, then /eqlin/ at 9 .. 19, "other" 20, /eqtab/ 21 .. 28.
  EXPECT_EQ(input.eqlin_lines.first, 9u);
  EXPECT_EQ(input.eqlin_lines.last, 19u);
  ASSERT_TRUE(input.has_eqtab);
  EXPECT_EQ(input.eqtab_lines.first, 21u);
  EXPECT_EQ(input.eqtab_lines.last, 28u);

  const std::vector<eql::LayerCurve> curves = eql::layer_curves(input, four_layers());
  ASSERT_EQ(curves.size(), 3u);
  // Layer 1's middle at 2 m, the water table at 2 m: σ'v = 1.7·9.81·2, σ'm = σ'v·2.2/3.
  const double stress_atm = 1.7 * 9.81 * 2.0 * (1.0 + 2.0 * 0.6) / 3.0 / 101.325;
  const eql::DarendeliCurve expected = eql::darendeli_curve(sand.soil, stress_atm);
  EXPECT_DOUBLE_EQ(curves[0].darendeli.reference_strain, expected.reference_strain);
  EXPECT_DOUBLE_EQ(curves[0].darendeli.min_damping, expected.min_damping);
  EXPECT_EQ(curves[1].table.strain_pct, input.tables[0].strain_pct);
  EXPECT_EQ(curves[2].model, eql::CurveModel::kLinear);
}

TEST(EqlInput, TextEndingWithoutALineEnd) {
  std::string text = kLayers + "/eqlin/\nh\n0.65 1 5\nh\n0 0 9.81\nh\n1\nh\n2 1";
  const eql::EqlInput input = read_eql_input(text, 4);
  EXPECT_EQ(input.eqlin_lines.first, 8u);
  EXPECT_EQ(input.eqlin_lines.last, 16u);
  EXPECT_FALSE(input.has_eqtab);
}

TEST(EqlInput, SectionsInAnyOrderTheFirstKeyCounting) {
  // /eqtab/ before /eqlin/, each key a second time later (ignored, as vem-yx ignores a second
  // key of its own sections), CR LF line ends.
  std::string text = kEqtab + kLayers + kEqlin + "/eqtab/ again\n h\n x\n" + kEqlin;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
    text.replace(at, 1, "\r\n");
  const eql::EqlInput input = read_eql_input(text, 4);
  EXPECT_EQ(input.maxit, 12);
  ASSERT_EQ(input.tables.size(), 1u);
  EXPECT_EQ(input.tables[0].strain_pct, (std::vector<double>{0.0001, 0.01, 1.0}));
  // Lines from 0: /eqtab/ 0 .. 7, 8 layer lines, /eqlin/ 16 .. 26.
  EXPECT_EQ(input.eqtab_lines.first, 0u);
  EXPECT_EQ(input.eqtab_lines.last, 7u);
  EXPECT_EQ(input.eqlin_lines.first, 16u);
  EXPECT_EQ(input.eqlin_lines.last, 26u);
}

TEST(EqlInput, RefusesValuesItCannotUseNamingSectionAndItem) {
  const auto section = [](const std::string& values, const std::string& curves) {
    return "/eqlin/\nh\n" + values + "\nh\n2.0 9.81 9.81\nh\n" + curves;
  };
  struct Case {
    std::string text;
    const char* line;
  };
  const Case cases[] = {
      {kLayers, " / There is no /eqlin/ section in IDT-file /"},
      {"/eqlin/\nh\n0.65 1\n", " / Cannot read the values of /eqlin/ in IDT-file /"},
      {section("0.65 x 10", "0\n"), " / Cannot read the values of /eqlin/ in IDT-file /"},
      {section("0 1 10", "0\n"), " / ratio of /eqlin/ is outside (0, 1] in IDT-file /"},
      {section("1.2 1 10", "0\n"), " / ratio of /eqlin/ is outside (0, 1] in IDT-file /"},
      {section("0.65 0 10", "0\n"), " / tol of /eqlin/ is not positive in IDT-file /"},
      {section("0.65 1 0", "0\n"), " / maxit = 0 of /eqlin/ is below 1 in IDT-file /"},
      {section("0.65 1 5", "-1\n"), " / ncurv = -1 of /eqlin/ is negative in IDT-file /"},
      {section("0.65 1 5", "1\nh\n"), " / Cannot read curve line 1 of /eqlin/ in IDT-file /"},
      {section("0.65 1 5", "1\nh\n5 1\n"),
       " / Layer number 5 of curve line 1 of /eqlin/ is outside 1..4 in IDT-file /"},
      {section("0.65 1 5", "1\nh\n2 8\n"),
       " / model 8 of curve line 1 of /eqlin/ is not 1 to 7 in IDT-file /"},
      {section("0.65 1 5", "1\nh\n4 2 0 1 0.5 1 10\n"),
       " / Layer 4 of curve line 1 of /eqlin/ is the half-space, which stays linear in "
       "IDT-file /"},
      {section("0.65 1 5", "2\nh\n1 1\n2 2 -1 1 0.5 1 10\n"),
       " / PI of curve line 2 of /eqlin/ is negative in IDT-file /"},
      {section("0.65 1 5", "1\nh\n2 2 0 0 0.5 1 10\n"),
       " / OCR of curve line 1 of /eqlin/ is not positive in IDT-file /"},
      {section("0.65 1 5", "1\nh\n2 2 0 1 0.5 0 10\n"),
       " / frequency of curve line 1 of /eqlin/ is not positive in IDT-file /"},
      {section("0.65 1 5", "1\nh\n2 3 1\n"),
       " / Table 1 of curve line 1 of /eqlin/ is not in /eqtab/ in IDT-file /"},
      {section("0.65 1 5", "1\nh\n2 3 2\n") + "/eqtab/\nh\n1\nh\n1\n0.1 0.5 3\n",
       " / Table 2 of curve line 1 of /eqlin/ is not in /eqtab/ in IDT-file /"},
      {section("0.65 1 5", "0\n") + "/eqtab/\nh\n1\nh\n2\n0.1 0.5 3\n0.1 0.4 4\n",
       " / strain of point 2 of table 1 of /eqtab/ is not above the strain before in IDT-file /"},
      {section("0.65 1 5", "0\n") + "/eqtab/\nh\n1\nh\n1\n0.1 1.5 3\n",
       " / G/Gmax of point 1 of table 1 of /eqtab/ is outside (0, 1] in IDT-file /"},
      {section("0.65 1 5", "0\n") + "/eqtab/\nh\n1\nh\n2\n0.1 0.5 3\n",
       " / Cannot read point 2 of table 1 of /eqtab/ in IDT-file /"},
  };
  for (const Case& c : cases) EXPECT_STOP(read_eql_input(c.text, 4), 9999, c.line);
}

TEST(EqlInput, RefusesADarendeliLayerWithoutEffectiveStress) {
  // The water table at the surface and water heavier than the soil.
  const std::string text = "/eqlin/\nh\n0.65 1 5\nh\n0.0 30 9.81\nh\n1\nh\n2 2 0 1 0.5 1 10\n";
  const eql::EqlInput input = read_eql_input(text, 4);
  EXPECT_STOP(eql::layer_curves(input, four_layers()), 9999,
              " / Mean effective stress at the middle of layer 2 of curve line 1 of /eqlin/ is "
              "not positive in IDT-file /");
}

}  // namespace

namespace {

TEST(EqlInput, ReadsTheModelsOfFourToSevenAndTheirCurves) {
  // Two grounds of four layers, three with curves each: a published table by name (a comma
  // after it, the rest of the line ignored), Menq's gravel, Vardanega and Bolton's clay; then
  // the modified hyperbolic.
  const std::string text = kLayers +
                           "/eqlin/\nh\n0.65 1 5\nh\n2.0 9.81 9.81\nh\n4\nh\n"
                           " 1 4 vucetic-dobry-pi15, the clay of the top\n"
                           " 2 5 12.0 8.0 0.6 15\n"
                           " 3,6,40,1.2\n"
                           " 3 7 0.05 1.2 0.85 0.9\n";
  const eql::EqlInput input = read_eql_input(text, 4);
  ASSERT_EQ(input.curve_lines.size(), 4u);
  EXPECT_EQ(input.curve_lines[0].model, eql::CurveModel::kPublished);
  EXPECT_EQ(input.curve_lines[0].table_name, "vucetic-dobry-pi15");
  const eql::MenqSoil& gravel = input.curve_lines[1].gravel;
  EXPECT_EQ(input.curve_lines[1].model, eql::CurveModel::kMenq);
  EXPECT_EQ(gravel.uniformity, 12.0);
  EXPECT_EQ(gravel.mean_diameter, 8.0);
  EXPECT_EQ(gravel.k0, 0.6);
  EXPECT_EQ(gravel.cycles, 15.0);
  EXPECT_EQ(input.curve_lines[2].model, eql::CurveModel::kVardanegaBolton);
  EXPECT_NEAR(input.curve_lines[2].hyperbolic.reference_strain, 0.088, 1e-15);
  EXPECT_EQ(input.curve_lines[2].hyperbolic.exponent, 0.736);
  EXPECT_EQ(input.curve_lines[2].hyperbolic.min_damping, 1.2);
  EXPECT_EQ(input.curve_lines[3].model, eql::CurveModel::kModifiedHyperbolic);

  const std::vector<eql::LayerCurve> curves = eql::layer_curves(input, four_layers());
  ASSERT_EQ(curves.size(), 3u);
  EXPECT_EQ(curves[0].table.g_ratio, eql::published_table("vucetic-dobry-pi15")->g_ratio);
  // Layer 2's middle at 7 m, 5 m below the water table: σ'v = 1.7·9.81·4 + 1.8·9.81·3 −
  // 9.81·5, σ'm with K0 = 0.6 of the line.
  const double vertical = 1.7 * 9.81 * 4.0 + 1.8 * 9.81 * 3.0 - 9.81 * 5.0;
  const eql::DarendeliCurve expected =
      eql::menq_curve(gravel, vertical * (1.0 + 2.0 * 0.6) / 3.0 / 101.325);
  EXPECT_DOUBLE_EQ(curves[1].darendeli.reference_strain, expected.reference_strain);
  EXPECT_DOUBLE_EQ(curves[1].darendeli.min_damping, expected.min_damping);
  // Layer 3 follows its later line, the modified hyperbolic one.
  EXPECT_EQ(curves[2].model, eql::CurveModel::kModifiedHyperbolic);
  EXPECT_EQ(curves[2].hyperbolic.reference_strain, 0.05);
  EXPECT_EQ(curves[2].hyperbolic.beta, 1.2);
  EXPECT_EQ(curves[2].hyperbolic.exponent, 0.85);
  EXPECT_DOUBLE_EQ(eql::small_strain_properties(curves[2], 1000.0, 0.05).damping_ratio, 0.009);
}

TEST(EqlInput, RefusesBadParametersOfTheNewModelsNamingTheItem) {
  const auto line = [](const std::string& curve) {
    return "/eqlin/\nh\n0.65 1 5\nh\n2.0 9.81 9.81\nh\n2\nh\n1 1\n" + curve + "\n";
  };
  const std::string where = " of curve line 2 of /eqlin/ ";
  struct Case {
    std::string curve, item;
  };
  const Case cases[] = {
      {"2 4", "Cannot read the table name" + where + "(k 4 name, on one line)"},
      {"2 4 vucetic-dobry-pi20",
       "Table name \"vucetic-dobry-pi20\"" + where +
           "is not one of seed-idriss-sand-upper, seed-idriss-sand-mean, vucetic-dobry-pi0, "
           "vucetic-dobry-pi15, vucetic-dobry-pi30, vucetic-dobry-pi50, vucetic-dobry-pi100, "
           "vucetic-dobry-pi200"},
      {"4 4 vucetic-dobry-pi15", "Layer 4" + where + "is the half-space, which stays linear"},
      {"2 5 0.9 5 0.5 10", "Cu" + where + "is outside [1, 1000]"},
      {"2 5 2000 5 0.5 10", "Cu" + where + "is outside [1, 1000]"},
      {"2 5 10 0 0.5 10", "D50" + where + "is outside (0, 1000] mm"},
      {"2 5 10 5 -0.1 10", "K0" + where + "is outside [0, 1000]"},
      {"2 5 10 5 0.5 0", "number of cycles" + where + "is outside (0, 1e6]"},
      {"2 5 10 5 0.5", "Cannot read curve line 2 of /eqlin/"},
      {"2 6 0 1", "PI" + where + "is outside (0, 1000]"},
      {"2 6 1001 1", "PI" + where + "is outside (0, 1000]"},
      {"2 6 20 -1", "Dmin" + where + "is outside [0, 30] %"},
      {"2 6 20 31", "Dmin" + where + "is outside [0, 30] %"},
      {"2 7 0 1 1 1", "reference strain" + where + "is outside (0, 100] %"},
      {"2 7 0.05 0 1 1", "beta" + where + "is outside (0, 1000]"},
      {"2 7 0.05 1 0.05 1", "s" + where + "is outside [0.1, 3]"},
      {"2 7 0.05 1 3.5 1", "s" + where + "is outside [0.1, 3]"},
      {"2 7 0.05 1 1 40", "Dmin" + where + "is outside [0, 30] %"},
      {"2 7 0.05 1 1 x", "Cannot read curve line 2 of /eqlin/"},
  };
  for (const Case& c : cases)
    EXPECT_STOP(read_eql_input(line(c.curve), 4), 9999, " / " + c.item + " in IDT-file /");
}

TEST(EqlInput, RefusesAMenqLayerWithoutEffectiveStress) {
  const std::string text = "/eqlin/\nh\n0.65 1 5\nh\n0.0 30 9.81\nh\n1\nh\n2 5 10 5 0.5 10\n";
  const eql::EqlInput input = read_eql_input(text, 4);
  EXPECT_STOP(eql::layer_curves(input, four_layers()), 9999,
              " / Mean effective stress at the middle of layer 2 of curve line 1 of /eqlin/ is "
              "not positive in IDT-file /");
}

}  // namespace
