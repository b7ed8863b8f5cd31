#include "eql/input_copy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/ground.h"
#include "eql/eql_input.h"
#include "run/load_run.h"

namespace {

TEST(InputCopy, NewLayerLinesNoEqlSectionsEverythingElseAsItWas) {
  const std::string text =
      "title\r\n/file_frag/\r\n h\r\n 1\r\n h\r\n               ../records/r.acc              "
      " tail text\r\n h\r\n               NS\r\n"
      "/lyinf/ layers\r\n h\r\n 3\r\n h\r\n 2 6.0 1.8 4.48E4 0.05\r\n"
      " 1 4.0 1.7 24480.0 0.05\r\n\r\n 3,0.0, 2.1, 887250.0 ,0.02, extra\r\n"
      "between\r\n/eqlin/\r\n h\r\n 0.65 1 5\r\n h\r\n 0 9.81 9.81\r\n h\r\n 1\r\n h\r\n"
      " 1 3 1\r\n/eqtab/\r\n h\r\n 1\r\n h\r\n 1\r\n 0.1 0.5 4\r\nlast line";
  const run::InputSections sections(text);
  const eql::InputLayout layout = eql::read_input_layout(text, sections);
  EXPECT_EQ(layout.gmod, (std::vector<double>{24480.0, 44800.0, 887250.0}));
  EXPECT_EQ(layout.layer_lines.first, 12u);
  EXPECT_EQ(layout.layer_lines.last, 15u);
  ASSERT_TRUE(layout.has_record);
  EXPECT_EQ(layout.record_line, 5u);
  EXPECT_EQ(layout.record_name, "../records/r.acc");

  const eql::EqlInput eql_input = eql::read_eql_input(text, sections, 3);
  const std::vector<double> gmod = {12345.678901234567, 0.1 + 0.2, 887250.0};
  const std::vector<common::Layer> layers = {{4.0, 1.7, gmod[0], 1.0, 0.1234},
                                             {6.0, 1.8, gmod[1], 1.0, 1e-300},
                                             {0.0, 2.1, gmod[2], 650.0, 0.02}};
  const std::string copy =
      eql::strain_compatible_input(text, layout, eql_input, layers, std::string("r.acc"));
  EXPECT_EQ(copy, "title\r\n/file_frag/\r\n h\r\n 1\r\n h\r\n               r.acc" +
                      std::string(25, ' ') +
                      " tail text\r\n"
                      " h\r\n               NS\r\n"
                      "/lyinf/ layers\r\n h\r\n 3\r\n h\r\n"
                      "  1  4  1.7  12345.678901234567  0.1234\r\n"
                      "  2  6  1.8  0.30000000000000004  1e-300\r\n"
                      "  3  0  2.1  887250  0.02\r\n"
                      "between\r\nlast line");
  // What is written reads back as the same values.
  const eql::InputLayout again = eql::read_input_layout(copy, run::InputSections(copy));
  EXPECT_EQ(again.gmod, gmod);
}

// With /split/ the copy is the computational ground: nlay and the layer lines of its layers,
// no /split/, and inlay naming the computational layer at the top of the input layer it named.
TEST(InputCopy, ASplitGroundIsWrittenAsItsComputationalLayers) {
  const std::string text =
      "title\r\n/lyinf/\r\n h\r\n 3\r\n h\r\n 1 4.0 1.7 24480.0 0.05\r\n"
      " 2 6.0 1.8 44800.0 0.05\r\n 3 0.0 2.1 887250.0 0.02\r\n"
      "/eqlin/\r\n h\r\n 0.65 1 5\r\n h\r\n 0 9.81 9.81\r\n h\r\n 1\r\n h\r\n 1 1\r\n"
      "/split/\r\n h\r\n 10.0 0.25\r\n"
      "/motin/\r\n h\r\n 0.01\r\n\r\n h\r\n 2 2\r\n"
      "last line";
  const run::InputSections sections(text);
  const eql::InputLayout layout = eql::read_input_layout(text, sections);
  const eql::EqlInput eql_input = eql::read_eql_input(text, sections, 3);
  const std::vector<common::Layer> layers = {{4.0, 1.7, 24480.0, 120.0, 0.05},
                                             {6.0, 1.8, 44800.0, 157.76, 0.05},
                                             {0.0, 2.1, 887250.0, 650.0, 0.02}};
  // Vs·frac/fmax: 3 m and 3.94 m, so 2 sublayers each.
  const common::Ground ground = common::split_ground(layers, common::Split{10.0, 0.25});
  ASSERT_EQ(ground.size(), 5u);
  // Without the ground the copy keeps /split/ and the input's numbering.
  EXPECT_NE(
      eql::strain_compatible_input(text, layout, eql_input, layers, std::nullopt)
          .find("/split/\r\n h\r\n 10.0 0.25\r\n/motin/\r\n h\r\n 0.01\r\n\r\n h\r\n 2 2\r\n"),
      std::string::npos);
  const std::string copy =
      eql::strain_compatible_input(text, layout, eql_input, ground.layers, std::nullopt, &ground);
  EXPECT_EQ(copy,
            "title\r\n/lyinf/\r\n h\r\n  5\r\n h\r\n"
            "  1  2  1.7  24480  0.05\r\n  2  2  1.7  24480  0.05\r\n"
            "  3  3  1.8  44800  0.05\r\n  4  3  1.8  44800  0.05\r\n"
            "  5  0  2.1  887250  0.02\r\n"
            "/motin/\r\n h\r\n 0.01\r\n\r\n h\r\n  3  2\r\nlast line");
}

}  // namespace
