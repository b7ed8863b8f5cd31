#include "run/record_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/stop.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::ScopedTempDir;
using testing_util::write_file;

constexpr const char* kNoData = "** Frag do not exit or Data do not exit **";

std::vector<double> read_text(const std::string& text, const char* frag = "NS   ",
                              int capacity = 10000) {
  std::istringstream in(text);
  std::ostringstream spectrum;
  std::vector<double> record = run::read_record(in, frag, capacity, spectrum);
  EXPECT_EQ(spectrum.str(), "");
  return record;
}

/// A record file of `count` values 1, 2, 3 ...
std::string record_text(int count) {
  std::string text = "title line\nNS   north-south\n";
  for (int i = 1; i <= count; ++i) text += "  " + std::to_string(i) + ".0\n";
  return text;
}

TEST(ReadRecord, FillsWithZerosToAPowerOfTwo) {
  struct Case {
    int values;
    std::size_t length;  // ndat
  };
  const Case cases[] = {{1, 2},       {2, 2},       {3, 4},       {500, 512},
                        {1000, 1024}, {1024, 1024}, {1025, 2048}, {8192, 8192}};
  for (const Case& c : cases) {
    const std::vector<double> record = read_text(record_text(c.values));
    ASSERT_EQ(record.size(), c.length) << c.values;
    for (int i = 0; i < c.values; ++i) ASSERT_EQ(record[i], i + 1.0) << c.values;
    for (std::size_t i = c.values; i < c.length; ++i) ASSERT_EQ(record[i], 0.0) << c.values;
  }
}

TEST(ReadRecord, TakesTheFirstValueOfEachValueLine) {
  const std::string text =
      "EW-01 is not EW\n  7.0\nEW   east-west\n  0.25  0.50  0.75\n\n   \n"
      "  -1.5D0, 3\n,\n  , 4.0\n  2e-1 tail\n\n";
  EXPECT_EQ(read_text(text, "EW   "), (std::vector<double>{0.25, -1.5, 0.0, 0.0, 0.2, 0, 0, 0}));
}

TEST(ReadRecord, FindsTheFirstLineThatBeginsWithTheFrag) {
  struct Case {
    const char* text;
    const char* frag;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"NS\n1.0\n", "NS", {1.0, 0.0}},  // name line shorter than five columns
      {"NS   any text\n1.0\n", "NS   ", {1.0, 0.0}},
      {"ns   lower case\n9\nNS   \n1.0\n2.0\n", "NS   ", {1.0, 2.0}},
      {"UD001\r\n1.0\r\n\r\n2.0\r\n", "UD001", {1.0, 2.0}},  // CR LF lines
  };
  for (const Case& c : cases) EXPECT_EQ(read_text(c.text, c.frag), c.expected) << c.text;
}

TEST(ReadRecord, StopsOnMissingBadOrTooManyValues) {
  struct Case {
    const char* name;
    std::string text;
    int capacity;
    int code;
    std::string console;
    std::string spectrum;  // Acci-yx.frd
  };
  const std::string too_long_4 = "** Record is too long for the /dainf/ value 4 **";
  const Case cases[] = {
      {"frag line at the end", "NS   \n", 10000, common::kStopNoData, kNoData,
       std::string(kNoData) + "\n"},
      {"blank lines only", "NS   \n\n  \n", 10000, common::kStopNoData, kNoData,
       std::string(kNoData) + "\n"},
      {"no such frag", "EW   \n1.0\n", 10000, common::kStopNoData, kNoData,
       std::string(kNoData) + "\n"},
      {"empty file", "", 10000, common::kStopNoData, kNoData, std::string(kNoData) + "\n"},
      {"second frag", "NS   \n1.0\n2.0\nEW   \n3.0\n", 10000, common::kStopBadInput, kNoData,
       "** Read error occurs **\n"},
      {"letters", "NS   \n1.0\nabc\n", 10000, common::kStopBadInput, kNoData,
       "** Read error occurs **\n"},
      {"values beyond the capacity", record_text(5), 4, common::kStopBadInput, too_long_4,
       too_long_4 + "\n"},
      {"padded beyond the capacity", record_text(3), 3, common::kStopBadInput,
       "** Record is too long for the /dainf/ value 3 **",
       "** Record is too long for the /dainf/ value 3 **\n"},
      {"1000 values, /dainf/ 1000", record_text(1000), 1000, common::kStopBadInput,
       "** Record is too long for the /dainf/ value 1000 **",
       "** Record is too long for the /dainf/ value 1000 **\n"},
      {"8193 values", record_text(8193), 10000, common::kStopBadInput,
       "** Record is too long for the /dainf/ value 10000 **",
       "** Record is too long for the /dainf/ value 10000 **\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.text);
    std::ostringstream spectrum;
    EXPECT_STOP(run::read_record(in, "NS   ", c.capacity, spectrum), c.code, c.console);
    EXPECT_EQ(spectrum.str(), c.spectrum);
  }
}

TEST(ReadRecordFile, ReadsWithoutChangingTheFile) {
  const ScopedTempDir dir;
  const std::string text = "NS   \n1.0\n2.0\n3.0\n";
  write_file(dir.path() / "rec.acc", text);
  std::ostringstream spectrum;
  const std::vector<double> expected{1.0, 2.0, 3.0, 0.0};
  EXPECT_EQ(run::read_record_file(dir.path() / "rec.acc", "NS   ", 10000, spectrum), expected);
  EXPECT_EQ(run::read_record_file(dir.path(), "rec.acc", "NS   ", 10000, spectrum), expected);
  EXPECT_EQ(run::read_record_file(fs::path("unused"), (dir.path() / "rec.acc").string(), "NS   ",
                                  10000, spectrum),
            expected);
  EXPECT_EQ(spectrum.str(), "");
  EXPECT_EQ(read_file(dir.path() / "rec.acc"), text);
}

TEST(ReadRecordFile, StopsWhenTheFileCannotBeOpened) {
  const ScopedTempDir dir;
  fs::create_directory(dir.path() / "folder");
  for (const char* name : {"missing.acc", "folder"}) {
    SCOPED_TRACE(name);
    const std::string line = std::string("** Record file cannot be opened: ") + name + " **";
    std::ostringstream spectrum;
    EXPECT_STOP(run::read_record_file(dir.path(), name, "NS   ", 10000, spectrum),
                common::kStopNoData, line);
    EXPECT_EQ(spectrum.str(), line + "\n");
  }
  const fs::path missing = dir.path() / "missing.acc";
  std::ostringstream spectrum;
  EXPECT_STOP(run::read_record_file(missing, "NS   ", 10000, spectrum), common::kStopNoData,
              "** Record file cannot be opened: " + missing.string() + " **");
  EXPECT_FALSE(fs::exists(missing));
}

TEST(ReadRecordFile, StopsWhenTheFileMayNotBeRead) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
  const ScopedTempDir dir;
  write_file(dir.path() / "locked.acc", "NS   \n1.0\n");
  fs::permissions(dir.path() / "locked.acc", fs::perms::none);
  std::ostringstream spectrum;
  EXPECT_STOP(run::read_record_file(dir.path(), "locked.acc", "NS   ", 10000, spectrum),
              common::kStopNoData, "** Record file cannot be opened: locked.acc **");
}

}  // namespace
