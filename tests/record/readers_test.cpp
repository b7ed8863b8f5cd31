/*
 * Runs the record readers on fixture files and on short texts written in place. Both sources go
 * through record::split_lines, and the resulting lines are what detect_format and read_raw_record
 * work on. Good input is judged by its values, time step, unit and component. Bad input must throw
 * record::InputError with an exact line number and message, so a reworded message means a change
 * here too. Tests share no lines: each loads its own copy, and edits to it stay local.
 */
#include "record/readers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_util.h"

namespace {

using record::Format;
using record::Unit;

// Binary mode hands the line ends to split_lines as they are stored, so a fixture reads the same
// on platforms that translate them in text mode.
std::vector<std::string> fixture_lines(const std::string& name) {
  std::ifstream in(testing_util::data_dir() / "record" / name, std::ios::binary);
  return record::split_lines(in);
}

// Uses the same splitter as the fixtures, so line numbers in errors count the same way for a text
// in the test as for a file.
std::vector<std::string> text_lines(const std::string& text) {
  std::istringstream in(text);
  return record::split_lines(in);
}

// Only the lines are passed, not the file name, so the contents alone must decide the format.
TEST(DetectFormat, FromTheFirstLines) {
  struct Case {
    const char* file;
    Format format;
  };
  const Case cases[] = {{"hand.AT2", Format::kPeer},
                        {"hand.NS", Format::kKnet},
                        {"hand.V2", Format::kCosmos},
                        {"hand.smc", Format::kSmc},
                        {"two_column.txt", Format::kText}};
  for (const auto& c : cases)
    EXPECT_EQ(record::detect_format(fixture_lines(c.file)), c.format) << c.file;
}

TEST(ReadRawRecord, PeerValuesReadAcrossInG) {
  const record::RawRecord raw =
      record::read_raw_record(fixture_lines("hand.AT2"), Format::kPeer, "hand.AT2");
  // The list runs along each printed row before going to the next. Exact comparison holds because
  // a correctly rounded parse gives the same double as the literal; a reader that scaled the
  // values afterwards could miss by a last bit.
  const std::vector<double> expected{0.01, 0.02,   -0.015,  0.005, 0.0,   -0.025,
                                     0.03, 0.0125, -0.0075, 0.004, 0.001, -0.002};
  EXPECT_EQ(raw.values, expected);
  EXPECT_EQ(raw.time_step, 0.01);
  EXPECT_EQ(raw.unit, Unit::kG);
  EXPECT_EQ(raw.component, "090");
}

// Here the numbers stand before their labels, "3 .0050 NPTS, DT", instead of after "NPTS=" and
// "DT=". The values also lack a leading zero and carry an exponent: .1E-01 is 0.01.
TEST(ReadRawRecord, PeerOlderCountLine) {
  const auto raw = record::read_raw_record(
      text_lines("PACIFIC ENGINEERING AND ANALYSIS STRONG-MOTION DATA\nX, Y, 360\n"
                 "ACCELERATION TIME HISTORY IN UNITS OF G\n    3    .0050    NPTS, DT\n"
                 " .1E-01 -.2E-01  .3E-01\n"),
      Format::kPeer, "x.AT2");
  EXPECT_EQ(raw.values, (std::vector<double>{0.01, -0.02, 0.03}));
  EXPECT_EQ(raw.time_step, 0.005);
}

// Each count is multiplied by 3920 / 6182761 and no offset is taken off: the first count, 8009,
// becomes about 5.078 gal. A reader that removed the mean would fail here.
TEST(ReadRawRecord, KnetCountsTimesTheScaleFactor) {
  const auto raw = record::read_raw_record(fixture_lines("hand.NS"), Format::kKnet, "dir/hand.NS");
  const int counts[] = {8009, 9006, 7998, 8001, 8009, 8007, 8002, 8005, 8006, 8003, 8003, 8005};
  // Stops the test on a wrong size, because the loop below indexes twelve values.
  ASSERT_EQ(raw.values.size(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(raw.values[i], counts[i] * 3920.0 / 6182761.0) << i;
  EXPECT_EQ(raw.time_step, 0.01);
  EXPECT_EQ(raw.unit, Unit::kGal);
  EXPECT_EQ(raw.component, "NS");
}

TEST(ReadRawRecord, KnetComponentFromExtensionOrDirection) {
  std::vector<std::string> lines = fixture_lines("hand.NS");
  struct Case {
    const char* direction;
    const char* file;
    const char* component;
  };
  // With a .txt name the direction line decides, and "4" stands for NS2. An extension that names a
  // component wins over the direction, as EW2 does over N-S, and its case does not matter: "ud"
  // gives UD.
  const Case cases[] = {{"E-W", "a.txt", "EW"},
                        {"4", "a.txt", "NS2"},
                        {"N-S", "b.EW2", "EW2"},
                        {"U-D", "b.ud", "UD"}};
  for (const auto& c : cases) {
    // Index 12 is the thirteenth header line. Each pass overwrites it whole, so the cases do not
    // build on each other.
    lines[12] = std::string("Dir.              ") + c.direction;
    EXPECT_EQ(record::read_raw_record(lines, Format::kKnet, c.file).component, c.component)
        << c.direction << ' ' << c.file;
  }
}

TEST(ReadRawRecord, CosmosBlocksByTheirFormats) {
  const auto raw = record::read_raw_record(fixture_lines("hand.V2"), Format::kCosmos, "hand.V2");
  // These decimals are exact in binary, so equality tests the splitting into fields and not the
  // rounding.
  const std::vector<double> expected{0.5,   -1.25, 2.0, -3.5,   4.75, -6.0,
                                     7.125, -8.5,  9.0, -10.25, 11.5, -12.0};
  EXPECT_EQ(raw.values, expected);
  EXPECT_EQ(raw.time_step, 0.01);
  EXPECT_EQ(raw.unit, Unit::kGal);
  EXPECT_EQ(raw.component, "360");
}

// Neighbouring fields may have no blank between them, so the values must be cut by column width;
// splitting at blanks would join two numbers into one.
TEST(ReadRawRecord, SmcFixedFieldsThatTouch) {
  const auto raw = record::read_raw_record(fixture_lines("hand.smc"), Format::kSmc, "hand.smc");
  const std::vector<double> expected{1.5057,  -2.2223, -1.9234, 3.1562, -3.244,  3.5638,
                                     -5.1941, 5.7933,  -5.5295, 5.4933, -5.4174, 4.5081};
  EXPECT_EQ(raw.values, expected);
  EXPECT_EQ(raw.time_step, 0.01);
  EXPECT_EQ(raw.unit, Unit::kGal);
  EXPECT_EQ(raw.component, "360");
}

// The two-column step is computed from the times, hence the small tolerance, and the text names no
// unit, so the unit stays empty. In the one-column text the comment and the blank line are skipped
// and the comma after 2 is accepted; without times the step is 0.
TEST(ReadRawRecord, TextTimeStepFromTheTimes) {
  const auto raw = record::read_raw_record(fixture_lines("two_column.txt"), Format::kText, "t");
  EXPECT_EQ(raw.values.size(), 12u);
  EXPECT_EQ(raw.values[11], -1.2);
  EXPECT_NEAR(raw.time_step, 0.02, 1e-15);
  EXPECT_FALSE(raw.unit.has_value());
  const auto one = record::read_raw_record(text_lines("# a\n1\n\n2,\n-3e-1\n"), Format::kText, "t");
  EXPECT_EQ(one.values, (std::vector<double>{1.0, 2.0, -0.3}));
  EXPECT_EQ(one.time_step, 0.0);
}

TEST(ReadRawRecord, SaysWhichLineAndWhatWasExpected) {
  const std::string peer_head =
      "PEER NGA STRONG MOTION DATABASE RECORD\nA, B, 090\nACCELERATION TIME SERIES IN UNITS OF G\n";
  const std::string knet = testing_util::read_file(testing_util::data_dir() / "record" / "hand.NS");
  std::string knet_bad_scale = knet;
  // The replacement is padded to the same nine characters, so the rest of the header keeps its
  // columns and only the unit is wrong.
  knet_bad_scale.replace(knet.find("3920(gal)"), 9, "3920(cm) ");
  struct Case {
    std::string text;
    Format format;
    int line;
    std::string expected;
  };
  const Case cases[] = {
      {peer_head + "NPTS=    3, DT=   .0100 SEC\n .1 .2\n", Format::kPeer, 5,
       "NPTS = 3 values; the file ends after 2"},
      {peer_head + "NPTS=    2, DT=   .0100 SEC\n .1 .2 .3\n", Format::kPeer, 5,
       "no more than NPTS = 2 values"},
      {peer_head + "NPTS=    2, DT=   .0100 SEC\n .1 1.O\n", Format::kPeer, 5,
       "values (numbers), found \"1.O\""},
      {peer_head + "3 points at 0.01 s\n", Format::kPeer, 4,
       "the number of points and the time step (\"NPTS=  3930, DT=   .0100 SEC\")"},
      {"PEER NGA STRONG MOTION DATABASE RECORD\nA, B, 090\nVELOCITY TIME SERIES IN UNITS OF CM/S\n"
       "NPTS=    1, DT=   .0100 SEC\n .1\n",
       Format::kPeer, 3,
       "an acceleration time series (\"ACCELERATION TIME SERIES IN UNITS OF G\")"},
      {knet_bad_scale, Format::kKnet, 14,
       "the scale factor (\"Scale Factor      7845(gal)/8223790\")"},
      {knet + "   12.5\n", Format::kKnet, 20, "integer counts, found \"12.5\""},
      {"Origin Time       2006/01/18 23:25:00\nMemo.\n1 2\n", Format::kKnet, 0,
       "a header line \"Sampling Freq(Hz)\""},
      {"1 2\n3 4 5\n", Format::kText, 2, "a time and a value, as on the lines before"},
      {"0 1\n0.01 2\n0.025 3\n0.03 4\n", Format::kText, 3,
       "times at a constant step (0.010000 s from the first and last times)"},
      {"1\n, ,\n", Format::kText, 2, "one value, as on the lines before"},
      {", ,\n", Format::kText, 1,
       "numbers (a value, or a time and a value; lines starting with # are comments), found "
       "\", ,\""},
      {"time acc\n", Format::kText, 1,
       "numbers (a value, or a time and a value; lines starting with # are comments), found "
       "\"time acc\""},
  };
  for (const auto& c : cases) {
    // A read that succeeds is recorded as a failure without leaving the loop, so the remaining
    // cases still run.
    try {
      record::read_raw_record(text_lines(c.text), c.format, "x");
      ADD_FAILURE() << "read: " << c.expected;
    } catch (const record::InputError& error) {
      EXPECT_EQ(error.line, c.line) << c.expected;
      EXPECT_EQ(std::string(error.what()), c.expected);
    }
  }
}

TEST(ReadRawRecord, CosmosAndSmcFaultsNameTheirLines) {
  std::vector<std::string> cosmos = fixture_lines("hand.V2");
  cosmos[45] = "   0.50000  -1.2x000   2.00000";  // the first line of values
  std::vector<std::string> smc = fixture_lines("hand.smc");
  // Eight of the twelve values remain, and the error names the last line that is left, 30.
  smc.pop_back();  // the second line of values
  // Takes the lines by value, so each case edits its own copy.
  const auto with_line = [](std::vector<std::string> lines, std::size_t index, std::string line) {
    lines[index] = std::move(line);
    return lines;
  };
  const std::string ints_heading =
      "\"100 Integer-header values follow on  10 lines, Format= (10I8)\"";
  struct Case {
    std::vector<std::string> lines;
    Format format;
    int line;
    std::string expected;
  };
  const Case cases[] = {
      {cosmos, Format::kCosmos, 46,
       "acceleration values in fields of 10 columns, 8 to a line; field 2 holds \"-1.2x000\""},
      {smc, Format::kSmc, 30, "12 acceleration values; the file ends after 8"},
      // Counts too large for an int are refused, not converted.
      {with_line(fixture_lines("hand.V2"), 13,
                 " 100 Integer-header values follow on  10 lines, Format= (99999999999I8)"),
       Format::kCosmos, 14, ints_heading},
      {with_line(fixture_lines("hand.V2"), 13,
                 " 100 Integer-header values follow on  10 lines, Format= (10I99999999999)"),
       Format::kCosmos, 14, ints_heading},
  };
  for (const auto& c : cases) {
    try {
      record::read_raw_record(c.lines, c.format, "x");
      ADD_FAILURE() << "read: " << c.expected;
    } catch (const record::InputError& error) {
      EXPECT_EQ(error.line, c.line) << c.expected;
      EXPECT_EQ(std::string(error.what()), c.expected);
    }
  }
}

}  // namespace
