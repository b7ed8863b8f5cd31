#include "suite/motion_list.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::vector<suite::Motion> read(const std::string& text) {
  std::istringstream in(text);
  return suite::read_motion_list(in, "list.txt");
}

TEST(MotionList, SkipsBlankAndCommentLinesAndDefaultsTheScale) {
  const auto motions = read("# suite\n\n  a.acc NS\r\n   # more\nrecords/b.acc EW-1 0.5\n\t\n");
  ASSERT_EQ(motions.size(), 2u);
  EXPECT_EQ(motions[0].record, "a.acc");
  EXPECT_EQ(motions[0].frag, "NS");
  EXPECT_EQ(motions[0].scale, 1.0);
  EXPECT_EQ(motions[0].scale_text, "1");
  EXPECT_EQ(motions[0].line, 3);
  EXPECT_EQ(motions[1].record, "records/b.acc");
  EXPECT_EQ(motions[1].frag, "EW-1");
  EXPECT_EQ(motions[1].scale, 0.5);
  EXPECT_EQ(motions[1].scale_text, "0.5");
  EXPECT_EQ(motions[1].line, 5);
}

TEST(MotionList, RefusesALineItCannotUseNamingFileAndLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"a.acc\n", "list.txt:1: expected \"record-file frag [scale]\", found 1 item"},
      {"\na.acc NS 1 2\n", "list.txt:2: expected \"record-file frag [scale]\", found 4 items"},
      {"a.acc TOOLONG\n",
       "list.txt:1: the frag name \"TOOLONG\" is not 1 to 5 characters without "
       "commas or quotes"},
      {"a,b.acc NS\n", "list.txt:1: the record file name \"a,b.acc\" holds a comma or a quote"},
      {"a.acc NS 0\n", "list.txt:1: the scale \"0\" is not a positive number"},
      {"a.acc NS -2\n", "list.txt:1: the scale \"-2\" is not a positive number"},
      {"a.acc NS x\n", "list.txt:1: the scale \"x\" is not a positive number"},
      // A scale that would make the motion underflow to zeros or overflow.
      {"a.acc NS 1e-300\n", "list.txt:1: the scale \"1e-300\" is outside [1e-6, 1e6]"},
      {"a.acc NS 1e7\n", "list.txt:1: the scale \"1e7\" is outside [1e-6, 1e6]"},
      {"a.acc NS nan\n", "list.txt:1: the scale \"nan\" is not a positive number"},
      {"# nothing\n\n", "list.txt: no motions in the list"},
  };
  for (const auto& c : cases) {
    try {
      read(c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const common::Refusal& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(MotionList, ReadsRvtLinesWithTheirNameAndOptions) {
  const auto motions = read(
      "a.acc NS\nrvt:source 6.5,20 --region cena --stress 120\n"
      "rvt:fas spectra/in.csv 8 fas1 --peak-calculator CLH56\nrvt:target uhs.csv 10 T\n");
  ASSERT_EQ(motions.size(), 4u);
  EXPECT_FALSE(motions[0].rvt());
  using Items = std::vector<std::pair<std::string, std::string>>;
  EXPECT_TRUE(motions[1].rvt());
  EXPECT_EQ(motions[1].record, "rvt:source 6.5 20 --region cena --stress 120");
  EXPECT_EQ(motions[1].frag, "rvt");
  EXPECT_EQ(motions[1].scale_text, "1");
  EXPECT_EQ(motions[1].line, 2);
  EXPECT_EQ(motions[1].rvt_items,
            (Items{{"source", "6.5,20"}, {"region", "cena"}, {"stress", "120"}}));
  EXPECT_EQ(motions[2].record, "rvt:fas spectra/in.csv 8 --peak-calculator CLH56");
  EXPECT_EQ(motions[2].frag, "fas1");
  EXPECT_EQ(motions[2].rvt_file, "spectra/in.csv");
  // The file is named as its copy in the run folder.
  EXPECT_EQ(motions[2].rvt_items,
            (Items{{"fas", "in.csv"}, {"duration", "8"}, {"peak-calculator", "CLH56"}}));
  EXPECT_EQ(motions[3].rvt_items, (Items{{"target", "uhs.csv"}, {"duration", "10"}}));
  EXPECT_EQ(motions[3].frag, "T");
  EXPECT_EQ(suite::rvt_file_copy_name("../x/vem-yx.idt"), "rvt-input.csv");
}

TEST(MotionList, RefusesAnRvtLineItCannotUseNamingFileAndLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"rvt:sources 6,20\n", "list.txt:1: \"rvt:sources\" is no RVT input: expected"},
      {"rvt:source\n", "list.txt:1: expected \"rvt:source M,R [name]"},
      {"rvt:fas in.csv\n", "list.txt:1: expected \"rvt:source M,R [name]"},
      {"rvt:source 10,20\n", "list.txt:1: --source: takes M,R with M in [2, 9]"},
      {"rvt:source 6;20\n", "list.txt:1: --source: takes M,R"},
      {"rvt:fas in.csv 0\n", "list.txt:1: --duration: "},
      {"rvt:fas a,b.csv 8\n", "list.txt:1: the fas file name \"a,b.csv\" holds a comma"},
      {"rvt:source 6,20 TOOLONG\n", "list.txt:1: the run name \"TOOLONG\" is not 1 to 5"},
      {"rvt:source 6,20 x --damping 0.02\n",
       "list.txt:1: \"--damping\" is not an option an RVT line takes"},
      {"rvt:source 6,20 --periods p.txt\n",
       "list.txt:1: \"--periods\" is not an option an RVT line takes"},
      {"rvt:source 6,20 x y\n", "list.txt:1: \"y\" is not an option an RVT line takes"},
      {"rvt:fas in.csv 8 --duration 9\n", "list.txt:1: --duration is given twice"},
      {"rvt:source 6,20 --region cena --region wna\n", "list.txt:1: --region is given twice"},
      {"rvt:source 6,20 --region\n", "list.txt:1: --region has no value"},
      {"rvt:source 6,20 --region mars\n", "list.txt:1: --region: mars not in {"},
      {"\nrvt:source 6,20 --kappa 2\n", "list.txt:2: --kappa: "},
      {"rvt:source 6,20 --input-type up\n", "list.txt:1: --input-type"},
  };
  for (const auto& c : cases) {
    try {
      read(c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const common::Refusal& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u)
          << c.text << " gave: " << error.what();
    }
  }
}

}  // namespace
