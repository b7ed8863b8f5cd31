// The companions' file layouts: what one companion writes, another reads back unchanged.
#include "common/companion_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "common/run_file_reader.h"
#include "common/run_files.h"
#include "common/stop.h"
#include "run/record_file.h"
#include "test_util.h"

namespace {

TEST(CsvNumber, ShortestRoundTripOrTheDigitsOfALayoutAndNothingNotFinite) {
  struct Case {
    double value;
    int digits;
    const char* text;
  };
  const Case cases[] = {
      {0.1, common::kShortestDigits, "0.1"},
      {1.0 / 3.0, common::kShortestDigits, "0.3333333333333333"},
      {1.0 / 3.0, common::kMotionDigits, "0.3333333333"},
      {1.0 / 3.0, common::kSuiteDigits, "0.333333333"},
      {1e-7, common::kMotionDigits, "1e-07"},  // as printf's %.10g
      {123456789012.0, common::kMotionDigits, "1.23456789e+11"},
      {std::nan(""), common::kShortestDigits, ""},
      {std::numeric_limits<double>::infinity(), common::kMotionDigits, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::csv_number(c.value, c.digits), c.text) << c.value << " " << c.digits;
    char printed[64];
    if (c.digits > 0 && std::isfinite(c.value)) {
      std::snprintf(printed, sizeof printed, "%.*g", c.digits, c.value);
      EXPECT_EQ(common::csv_number(c.value, c.digits), printed);
    }
  }
}

TEST(CsvFiles, WhatTheWriterWritesTheReaderReadsBackExactly) {
  const std::vector<double> values = {0.1, -2.5e-300, 6.02214076e23, 1.0 / 7.0};
  common::CsvWriter writer(common::kCurvesHeader);
  for (std::size_t i = 0; i < values.size(); ++i)
    writer.integer(static_cast<long long>(i + 1)).number(values[i]).empty().text("x").end_row();
  std::istringstream text(writer.str());
  const common::CsvTable table = common::read_csv(text, "curves.csv", common::kCurvesHeader);
  ASSERT_EQ(table.rows.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const common::CsvRow& row = table.rows[i];
    EXPECT_EQ(row.line, static_cast<int>(i) + 2);
    EXPECT_EQ(table.number(row, 0), static_cast<double>(i + 1));
    EXPECT_EQ(table.number(row, 1), values[i]);  // exactly
    EXPECT_FALSE(table.optional_number(row, 2));
    EXPECT_EQ(table.field(row, 3), "x");
  }
  // Complaints name the file and the line.
  EXPECT_THROW(table.number(table.rows[0], 3), common::BadRunFile);
  try {
    table.field(table.rows[1], 4);
    ADD_FAILURE();
  } catch (const common::BadRunFile& bad) {
    EXPECT_EQ(std::string(bad.what()), "curves.csv, line 3: has 4 fields, not 5");
  }
  std::istringstream other("layer,strain\n1,2\n");
  EXPECT_THROW(common::read_csv(other, "curves.csv", common::kCurvesHeader), common::BadRunFile);
}

// The one CSV reader of the companions: what is no plain file is refused before it is opened
// (a pipe would wait for a writer), a line is no longer than a run file's, a field that is no
// number is quoted shortly.
TEST(CsvFiles, OnlyAPlainFileIsReadAndALineIsBounded) {
  testing_util::ScopedTempDir dir;
  const std::filesystem::path fifo = dir.path() / "spectra.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::filesystem::path& path : {fifo, std::filesystem::path("/dev/null"), dir.path()}) {
    try {
      common::read_csv(path, common::kCurvesHeader);
      ADD_FAILURE() << path << " was read";
    } catch (const common::Refusal& refusal) {
      EXPECT_EQ(refusal.status, common::kExitFileFault);
      EXPECT_EQ(std::string(refusal.what()),
                path.lexically_normal().string() + ": cannot be read (it is not a plain file)");
    }
  }
  EXPECT_THROW(common::read_csv(dir.path() / "none.csv", common::kCurvesHeader),
               common::BadRunFile);

  const std::string header(common::kCurvesHeader);
  const auto complaint = [](const std::string& text) {
    std::istringstream in(text);
    try {
      common::read_csv(in, "curves.csv", common::kCurvesHeader);
    } catch (const common::BadRunFile& bad) {
      return std::string(bad.what());
    }
    return std::string("read");
  };
  EXPECT_EQ(complaint(header + "\n" + std::string(common::kMaxLineLength, '1') + "\n"), "read");
  EXPECT_EQ(complaint(header + "\n1\n" + std::string(common::kMaxLineLength + 1, '1')),
            "curves.csv, line 3: is longer than 65536 characters");
  const common::CsvTable table = [&] {
    std::istringstream in(header + "\n" + std::string(100, 'x') + "\n");
    return common::read_csv(in, "curves.csv", common::kCurvesHeader);
  }();
  try {
    table.number(table.rows[0], 0);
    ADD_FAILURE();
  } catch (const common::BadRunFile& bad) {
    EXPECT_EQ(std::string(bad.what()),
              "curves.csv, line 2: \"" + std::string(40, 'x') + "...\" is not a number");
  }
}

// iterations.csv of today (sublayer, properties used, residual) and of the version before read
// alike; any other header is refused.
TEST(CsvFiles, IterationsOfEitherLayoutReadAsTheColumnsBothHave) {
  testing_util::ScopedTempDir dir;
  const std::filesystem::path path = dir.path() / "iterations.csv";
  const std::string before(common::kIterationsHeaderWithoutSublayer);
  const std::vector<std::vector<double>> expected = {{1, 2, 0.5, 0.9, 3, 100, 4, 0}};
  for (const std::string& text :
       {before + "\n1,2,0.5,0.9,3,100,4,0\n", before + "\r\n1,2,0.5,0.9,3,100,4,0\r\n",
        std::string(common::kIterationsHeader) + "\n1,2,0.5,0.9,3,100,4,0,3,120,3.1,0.2\n"}) {
    testing_util::write_file(path, text);
    EXPECT_EQ(common::read_iterations_numbers(path), expected) << text;
  }
  testing_util::write_file(path, before + ",x\n1,2,0.5,0.9,3,100,4,0,3\n");
  EXPECT_THROW(common::read_iterations_numbers(path), common::BadRunFile);
}

TEST(RecordLayout, AMotionWrittenAsARecordIsReadBackByTheRun) {
  const std::vector<double> values = {0.0, 1.25, -3.5e-3, 7.0 / 3.0, 1e-120};
  struct Case {
    common::RecordValues layout;
    double tolerance;  // relative: the digits the layout keeps
  };
  for (const Case& c : {Case{common::RecordValues::kEField, 5e-7},
                        Case{common::RecordValues::kTenSignificant, 5e-10}}) {
    // A title that would read as the frag line is marked so that the run passes over it.
    const std::string text =
        common::record_layout("NS   motion", "NS", "   surface acceleration", values, c.layout);
    EXPECT_TRUE(text.starts_with("# NS   motion\nNS      surface acceleration\n")) << text;
    std::istringstream in(text);
    std::ostringstream failures;
    const std::vector<double> read = run::read_record(in, "NS   ", 8, failures);
    ASSERT_EQ(read.size(), 8u) << failures.str();
    for (std::size_t i = 0; i < values.size(); ++i)
      EXPECT_NEAR(read[i], values[i], c.tolerance * std::abs(values[i]) + 1e-99) << i;
  }
  EXPECT_TRUE(common::valid_frag("EW"));
  EXPECT_FALSE(common::valid_frag("E W"));
  EXPECT_FALSE(common::valid_frag("TOOLONG"));
}

}  // namespace

namespace {

TEST(Quoted, AtMostFortyCharactersOfUserTextEscapedAndCutAtACharacter) {
  struct Case {
    std::string text;
    const char* shown;
  };
  const Case cases[] = {
      {"NS", "\"NS\""},
      {"esc\x1b[2Jape", "\"esc\\x1B[2Jape\""},
      {std::string(40, 'a'), "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\""},
      {std::string(300000000 / 1000, 'b'), "\"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...\""},
      // A two-byte character across the cut is left out whole, never split into escapes.
      {std::string(39, 'c') + "\xc3\xa9" + "d", "\"ccccccccccccccccccccccccccccccccccccccc...\""},
  };
  for (const Case& c : cases) EXPECT_EQ(common::quoted(c.text), c.shown);
}

}  // namespace
