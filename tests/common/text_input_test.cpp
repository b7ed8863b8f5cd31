#include "common/text_input.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using common::FreeRead;

TEST(Columns, FillsAndCuts) {
  EXPECT_EQ(common::columns("/const/ more", 1, 7), "/const/");
  EXPECT_EQ(common::columns("/con", 1, 7), "/con   ");
  EXPECT_EQ(common::columns("012345678901234name.dat", 16, 10), "name.dat  ");
  EXPECT_EQ(common::columns("short", 16, 5), "     ");
}

TEST(LineReader, DropsCarriageReturnAndRewinds) {
  std::istringstream text("one\r\ntwo\nlast");
  common::LineReader reader(text);
  std::string line;
  ASSERT_TRUE(reader.next_line(line));
  EXPECT_EQ(line, "one");
  ASSERT_TRUE(reader.next_line(line));
  EXPECT_EQ(line, "two");
  ASSERT_TRUE(reader.next_line(line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(reader.next_line(line));
  reader.rewind();
  ASSERT_TRUE(reader.next_line(line));
  EXPECT_EQ(line, "one");
}

TEST(ParseReal, AcceptsPointsAndEOrDExponents) {
  struct Case {
    const char* item;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"9.8", true, 9.8},   {"1", true, 1.0},         {"-1.", true, -1.0},
      {".5", true, 0.5},    {"+2.5e3", true, 2500.0}, {"1.5d-2", true, 0.015},
      {"9.8D0", true, 9.8}, {"1E+2", true, 100.0},    {"1e-400", true, 0.0},
      {"1e400", false, 0},  {"nan", false, 0},        {"Infinity", false, 0},
      {"inf", false, 0},    {"0x10", false, 0},       {"1.2.3", false, 0},
      {"e5", false, 0},     {"1e", false, 0},         {"abc", false, 0},
      {"-", false, 0},      {".", false, 0},          {"12a", false, 0},
  };
  for (const auto& c : cases) {
    double value = -7.0;
    EXPECT_EQ(common::parse_real(c.item, value), c.ok) << c.item;
    EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -7.0) << c.item;
  }
}

TEST(ParseInteger, AcceptsOnlyIntegersOf32Bits) {
  struct Case {
    const char* item;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"4096", true, 4096},
      {"-3", true, -3},
      {"+7", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"99999999999999999999", false, 0},
      {"1.0", false, 0},
      {"1e3", false, 0},
      {"x", false, 0},
      {"", false, 0},
      {"-", false, 0},
  };
  for (const auto& c : cases) {
    int value = -7;
    EXPECT_EQ(common::parse_integer(c.item, value), c.ok) << c.item;
    EXPECT_EQ(value, c.ok ? c.value : -7) << c.item;
  }
}

struct Group {
  double a = -1, b = -1, c = -1;
  int k = -1;
};

FreeRead read_group(const std::string& text, Group& g, std::string* next_line = nullptr) {
  std::istringstream in(text);
  common::LineReader reader(in);
  const FreeRead result = common::read_free(reader, {&g.a, &g.b, &g.c});
  if (next_line) {
    if (!reader.next_line(*next_line)) *next_line = "<end>";
  }
  return result;
}

TEST(ReadFree, SeparatorsLinesAndEmptyItems) {
  struct Case {
    const char* text;
    FreeRead result;
    double a, b, c;
    const char* next;
  };
  const Case cases[] = {
      {"1 2 3\nnext", FreeRead::kOk, 1, 2, 3, "next"},
      {"1,2,3\nnext", FreeRead::kOk, 1, 2, 3, "next"},
      {"  1 ,  2 ,3   4\nnext", FreeRead::kOk, 1, 2, 3, "next"},  // the rest is ignored
      {"1\n2\n3 9\nnext", FreeRead::kOk, 1, 2, 3, "next"},        // over several lines
      {"\n   \n1 2 3\nnext", FreeRead::kOk, 1, 2, 3, "next"},     // blank lines passed over
      {"1,,3\nnext", FreeRead::kOk, 1, -1, 3, "next"},            // empty item keeps its value
      {",2,3\nnext", FreeRead::kOk, -1, 2, 3, "next"},
      {"1, ,3\nnext", FreeRead::kOk, 1, -1, 3, "next"},
      {"1,2,\n3\nnext", FreeRead::kOk, 1, 2, 3, "next"},  // a comma before a line end
      // A line end separates like a blank: with the comma that follows it, one separator.
      {"2.5\n,3.5\n4.5\nnext", FreeRead::kOk, 2.5, 3.5, 4.5, "next"},
      {"1 ,2 ,3\nnext", FreeRead::kOk, 1, 2, 3, "next"},
      {"1\n   \n  , 2\n,\n3\nnext", FreeRead::kOk, 1, 2, 3, "next"},
      // Two commas with only blanks or line ends between them enclose an empty item.
      {"1,\n,3\nnext", FreeRead::kOk, 1, -1, 3, "next"},
      {",,3\nnext", FreeRead::kOk, -1, -1, 3, "next"},
      {"\n  ,2\n3\nnext", FreeRead::kOk, -1, 2, 3, "next"},  // a comma that opens the group
      {"1 2 3\r\nnext", FreeRead::kOk, 1, 2, 3, "next"},
      {"1\t2\t3\nnext", FreeRead::kOk, 1, 2, 3, "next"},
      {"1 2", FreeRead::kEndOfText, 1, 2, -1, "<end>"},
      {"", FreeRead::kEndOfText, -1, -1, -1, "<end>"},
      {"1 x 3\nnext", FreeRead::kBadValue, 1, -1, -1, "next"},
      {"1 2 1e999\nnext", FreeRead::kBadValue, 1, 2, -1, "next"},
  };
  for (const auto& c : cases) {
    Group g;
    std::string next;
    EXPECT_EQ(read_group(c.text, g, &next), c.result) << c.text;
    EXPECT_EQ(g.a, c.a) << c.text;
    EXPECT_EQ(g.b, c.b) << c.text;
    EXPECT_EQ(g.c, c.c) << c.text;
    EXPECT_EQ(next, c.next) << c.text;
  }
}

TEST(ReadFree, IntegersAndRealsMixed) {
  std::istringstream in("3, 10.0, 1.8\n4 x");
  common::LineReader reader(in);
  int k = 0;
  double t = 0, r = 0;
  EXPECT_EQ(common::read_free(reader, {&k, &t, &r}), FreeRead::kOk);
  EXPECT_EQ(k, 3);
  EXPECT_EQ(t, 10.0);
  EXPECT_EQ(r, 1.8);

  // A layer line continued on a line that begins with a comma.
  std::istringstream layer("2 0.0 2.0\n,200.0\n,0.02\n");
  common::LineReader layer_reader(layer);
  int number = 0;
  double thickness = -1, density = -1, modulus = -1, damping = -1;
  EXPECT_EQ(common::read_free(layer_reader, {&number, &thickness, &density, &modulus, &damping}),
            FreeRead::kOk);
  EXPECT_EQ(number, 2);
  EXPECT_EQ(thickness, 0.0);
  EXPECT_EQ(density, 2.0);
  EXPECT_EQ(modulus, 200.0);
  EXPECT_EQ(damping, 0.02);

  std::istringstream real_for_int("2.0\n");
  common::LineReader reader2(real_for_int);
  EXPECT_EQ(common::read_free(reader2, {&k}), FreeRead::kBadValue);
}

}  // namespace
