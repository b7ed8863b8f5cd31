#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/fields.h"
#include "common/run_file_reader.h"
#include "layered/response_file.h"
#include "one_layer_run.h"
#include "spectral/spectrum_file.h"
#include "test_util.h"

namespace {

using common::BadRunFile;
using testing_util::read_file;
using testing_util::ScopedTempDir;

std::vector<spectral::SpectrumRow> read_spectrum(const std::string& text) {
  std::istringstream in(text);
  return spectral::read_spectrum_file(in);
}

layered::ResponseFile read_response(const std::string& text) {
  std::istringstream in(text);
  return layered::read_response_file(in);
}

TEST(RunOutputFiles, ReadTheProgramsOwnOutput) {
  ScopedTempDir dir;
  plot_test::run_one_layer(dir.path(), plot_test::kDampedLayer);

  const auto spectrum = read_spectrum(read_file(dir.path() / "Acci-yx.frd"));
  ASSERT_EQ(spectrum.size(), 513u);  // N/2 + 1 of N = 1024
  EXPECT_EQ(spectrum.front().number, 1);
  EXPECT_EQ(spectrum.front().frequency, 0.078125);
  EXPECT_EQ(spectrum.front().period, 12.8);
  EXPECT_EQ(spectrum.back().number, 513);
  EXPECT_EQ(spectrum.back().frequency, 40.07812);
  for (const auto& row : spectrum) EXPECT_EQ(row.fourier_amplitude, 0.0);  // no record

  const auto response = read_response(read_file(dir.path() / "Ampo-yx.frd"));
  ASSERT_EQ(response.layers.size(), 2u);
  const layered::LayerRow& layer = response.layers[0];
  EXPECT_EQ(layer.number, 1);
  EXPECT_EQ(layer.thickness, 10.0);
  EXPECT_EQ(layer.density, 1.8);
  EXPECT_EQ(layer.velocity, 200.0);
  EXPECT_EQ(layer.damping_ratio, 0.05);
  EXPECT_EQ(layer.impedance_ratio, 0.45);
  EXPECT_EQ(layer.natural_period, 0.2);
  EXPECT_EQ(response.layers[1].impedance_ratio, 1.0);
  ASSERT_EQ(response.rows.size(), 513u);
  EXPECT_EQ(response.rows.front().frequency, 0.078125);
  for (const auto& row : response.rows) {
    EXPECT_EQ(row.input_amplitude, 1.0);  // the unit input spectrum
    EXPECT_EQ(row.surface_amplitude, row.amplification);
  }
}

TEST(RunOutputFiles, ParseExponentFields) {
  struct Case {
    const char* field;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"  0.1500000E+01", true, 1.5},
      {" -0.6250000E-02", true, -0.00625},
      {"  0.0000000E+00", true, 0.0},
      {"  0.1234567-100", true, 1.234567e-101},
      {" -0.1797693+309", true, -1.797693e308},
      {"            NaN", true, NAN},
      {"      -Infinity", true, -INFINITY},
      {"            1.5", false, 0},
      {" 0.1500000E+01 ", false, 0},  // not right-aligned
      {"   0.150000E+01", false, 0},
      {"  0.1500000E+1 ", false, 0},
      {"   0.1500000E01", false, 0},
      {"  0.15000O0E+01", false, 0},
      {"  1.1500000E+01", false, 0},
      {"               ", false, 0},
  };
  for (const Case& c : cases) {
    double value = -99.0;
    EXPECT_EQ(common::parse_e_field(c.field, value), c.ok) << c.field;
    if (!c.ok) continue;
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(value)) << c.field;
    else
      EXPECT_EQ(value, c.value) << c.field;
  }
}

/// The lines of `text` with `change` applied, joined again.
std::string damaged(const std::string& text,
                    const std::function<void(std::vector<std::string>&)>& change) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  change(lines);
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST(RunOutputFiles, RefuseDamagedFiles) {
  ScopedTempDir dir;
  plot_test::run_one_layer(dir.path(), plot_test::kDampedLayer);
  const std::string spectrum = read_file(dir.path() / "Acci-yx.frd");
  const std::string response = read_file(dir.path() / "Ampo-yx.frd");
  using Lines = std::vector<std::string>;
  struct Case {
    bool spectrum_file;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {true, "", "Acci-yx.frd is empty: run vem-yx in this folder first"},
      {true, "** Read error occurs **\n",
       "Acci-yx.frd, line 1: the file holds the record reader's message \"** Read error occurs "
       "**\": the last run of vem-yx stopped before its analyses"},
      {true, damaged(spectrum, [](Lines& l) { l.resize(1); }),
       "Acci-yx.frd has its header but no rows"},
      {true, damaged(spectrum, [](Lines& l) { l.resize(4), l[3].resize(50); }),
       "Acci-yx.frd, line 4: a row has 107 characters, this line 50"},
      {true, damaged(spectrum, [](Lines& l) { l[2][18] = 'X'; }),
       "Acci-yx.frd, line 3: Freq. (characters 8-22) is not a number in the layout "
       "0.1234567E+01: \"  0.1562500X+00\""},
      {true, damaged(spectrum, [](Lines& l) { l.erase(l.begin() + 2); }),
       "Acci-yx.frd, line 3: No. is 3 where 2 comes next"},
      {true, damaged(spectrum, [](Lines& l) { l[1][22] = ';'; }),
       "Acci-yx.frd, line 2: expected \", \" at character 23"},
      {true, response,
       "Acci-yx.frd, line 1: not the header \"  No., Freq., Period., Amp., F.Amp., P.Amp., "
       "Phase\""},
      {false, damaged(response, [](Lines& l) { l.resize(3); }),
       "Ampo-yx.frd ends before the heading of its response table \" Freq., Period, omg,       "
       "  A1/An, AB1/ABn, AccB, AccS\""},
      {false, damaged(response, [](Lines& l) { l[2][2] = '3'; }),
       "Ampo-yx.frd, line 3: No. is 3 where 2 comes next"},
      {false, damaged(response, [](Lines& l) { l[5].erase(47, 1); }),
       "Ampo-yx.frd, line 6: a response row has 111 characters, this line 110"},
      {false, damaged(response, [](Lines& l) { l.resize(4); }),
       "Ampo-yx.frd has its layer table but no response rows"},
  };
  for (const Case& c : cases) {
    try {
      if (c.spectrum_file)
        read_spectrum(c.text);
      else
        read_response(c.text);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const BadRunFile& bad) {
      EXPECT_EQ(bad.what(), c.message);
    }
  }
}

}  // namespace
