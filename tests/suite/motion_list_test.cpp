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

}  // namespace
