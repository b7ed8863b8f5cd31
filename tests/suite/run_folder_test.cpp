#include "suite/run_folder.h"

#include <gtest/gtest.h>

#include <sstream>

#include "test_util.h"

namespace {

using suite::input_for_motion;

// The frag section among other lines, with CR LF line ends and text beyond the name columns.
const std::string kInput =
    "title\r\n"
    "/const/\r\n h\r\n 1 1 1\r\n"
    "/file_frag/ the record\r\n"
    "     ifrag\r\n"
    "\r\n"
    "  1\r\n"
    "     data filename\r\n"
    "               old-name.acc                  beyond column 45\r\n"
    "     frag name\r\n"
    "               UD\r\n"
    "/lyinf/\r\n h\r\n";

TEST(RunFolderInput, ReplacesTheNameColumnsAndKeepsEveryOtherByte) {
  const std::string expected =
      "title\r\n"
      "/const/\r\n h\r\n 1 1 1\r\n"
      "/file_frag/ the record\r\n"
      "     ifrag\r\n"
      "\r\n"
      "  1\r\n"
      "     data filename\r\n"
      "               rec.acc                       beyond column 45\r\n"
      "     frag name\r\n"
      "               EW-1\r\n"
      "/lyinf/\r\n h\r\n";
  EXPECT_EQ(input_for_motion(kInput, "rec.acc", "EW-1"), expected);
  // A line that ended inside the name columns gets no trailing blanks; no final line end stays so.
  EXPECT_EQ(input_for_motion("/file_f\nh\n1\nh\n               x.acc\nh\n               UD",
                             "longer-name.acc", "NS"),
            "/file_f\nh\n1\nh\n               longer-name.acc\nh\n               NS");
}

TEST(RunFolderInput, RefusesAnInputThatNamesNoRecord) {
  const struct {
    std::string input;
    std::string message;
  } cases[] = {
      {"/const/\nh\n1 1 1\n", "the section /file_frag/ is missing"},
      {"/file_frag/\nh\n -1\n",
       "a suite needs a record: ifrag of /file_frag/ must be a positive integer"},
      {"/file_frag/\nh\n 0\n",
       "a suite needs a record: ifrag of /file_frag/ must be a positive integer"},
      {"/file_frag/\nh\n 1\nh\nname\nh\n",
       "the section /file_frag/ ends before its frag name line"},
      {"/file_frag/\nh\n\n", "the section /file_frag/ ends before its frag name line"},
  };
  for (const auto& c : cases) {
    try {
      input_for_motion(c.input, "a.acc", "NS");
      ADD_FAILURE() << "no error for " << c.input;
    } catch (const common::Refusal& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(RunFolderRecord, ScalesTheValuesOfItsFragOnly) {
  const std::string record =
      "title 1.0\n"
      "EW   1.0\n"
      "NS   the frag\n"
      "  1.5\n"
      "\n"
      " -0.25D1 rest\r\n"
      ",7.0\n"
      "  0.1\n";
  EXPECT_EQ(suite::scaled_record(record, "NS", 2.0),
            "title 1.0\n"
            "EW   1.0\n"
            "NS   the frag\n"
            "  3\n"
            "\n"
            "  -5\r\n"
            ",7.0\n"
            "  0.2\n");
  // Lines the reader refuses stay for it to refuse; a frag not found leaves the text alone.
  EXPECT_EQ(suite::scaled_record("NS\n 1\nEW\n 2\n", "NS", 3.0), "NS\n  3\nEW\n  6\n");
  EXPECT_EQ(suite::scaled_record("UD\n 1\n", "NS", 3.0), "UD\n 1\n");
}

TEST(RunFolderNames, FolderAndRecordCopy) {
  EXPECT_EQ(suite::run_folder_name(0, 3, "NS"), "01-NS");
  EXPECT_EQ(suite::run_folder_name(10, 11, "EW-1"), "11-EW-1");
  EXPECT_EQ(suite::run_folder_name(9, 120, "a/b*"), "010-a_b_");
  EXPECT_EQ(suite::record_copy_name("../records/kobe.acc"), "kobe.acc");
  EXPECT_EQ(suite::record_copy_name("vem-yx.idt"), "record.acc");
  EXPECT_EQ(suite::record_copy_name("Acci-yx.frd"), "record.acc");
  // Nor a name the run, its companions or run-folder.sh write, nor one's partial file.
  for (const char* taken : {"console.txt", "message.txt", "vem-yx-motion", "vem-yx-eql",
                            "vem-yx-plots", ".vem-yx.odt.new", ".console.txt.new"})
    EXPECT_EQ(suite::record_copy_name(std::string("records/") + taken), "record.acc") << taken;
  EXPECT_EQ(suite::record_copy_name(std::string(31, 'r')), "record.acc");
  EXPECT_EQ(suite::record_copy_name(std::string(30, 'r')), std::string(30, 'r'));
}

TEST(RunFolderPrepare, CopiesTheRecordByteForByteAtScaleOne) {
  testing_util::ScopedTempDir dir;
  const std::string record = "t\nNS\n 1.00\n 2.00\n";
  testing_util::write_file(dir.path() / "r.acc", record);
  suite::Motion motion;
  motion.record = "r.acc";
  motion.frag = "NS";
  motion.line = 1;
  suite::prepare_run_folder(dir.path() / "s" / "01-NS",
                            "/file_f\nh\n1\nh\n               x\nh\n               NS\n",
                            dir.path() / "r.acc", motion);
  EXPECT_EQ(testing_util::read_file(dir.path() / "s/01-NS/r.acc"), record);
  EXPECT_EQ(testing_util::read_file(dir.path() / "s/01-NS/vem-yx.idt"),
            "/file_f\nh\n1\nh\n               r.acc\nh\n               NS\n");
  // A missing record is not copied: the run stops on it as vem-yx would.
  motion.record = "none.acc";
  suite::prepare_run_folder(dir.path() / "s" / "02-NS",
                            "/file_f\nh\n1\nh\n               x\nh\n               NS\n",
                            dir.path() / "none.acc", motion);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "s/02-NS/vem-yx.idt"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s/02-NS/none.acc"));
}

// An RVT line's folder: its input reads no record (ifrag 0, the rest of /file_frag/ as it was),
// the input's own /rvtin/ gives way to the line's, and the FAS file is copied byte for byte.
TEST(RunFolderPrepare, AnRvtFolderReadsNoRecordAndHoldsTheLinesOptions) {
  testing_util::ScopedTempDir dir;
  const std::string fas = "frequency_hz,fas\r\n0.1,1\r\n20,5\r\n";
  testing_util::write_file(dir.path() / "in.csv", fas);
  std::istringstream list("rvt:fas ../in.csv 8 F --stress 50\n");
  const suite::Motion motion = suite::read_motion_list(list, "list.txt").front();
  const std::string input =
      "t\r\n/file_f\r\nh\r\n  1  ,\r\nh\r\n               x\r\nh\r\n               NS\r\n"
      "/rvtin/\r\nh\r\n  source 6,20\r\n/lyinf/\r\n 1";
  suite::prepare_rvt_folder(dir.path() / "s" / "01-F", input, dir.path() / "in.csv", motion);
  const std::string written = testing_util::read_file(dir.path() / "s/01-F/vem-yx.idt");
  EXPECT_EQ(
      written,
      "t\r\n/file_f\r\nh\r\n  0  ,\r\nh\r\n               x\r\nh\r\n               NS\r\n"
      "/lyinf/\r\n 1\n/rvtin/ the RVT input of line 1 of the suite's list\n     option value\n"
      "  fas in.csv\n  duration 8\n  stress 50\n");
  EXPECT_TRUE(suite::is_rvt_input(written));
  EXPECT_FALSE(suite::is_rvt_input(input));
  EXPECT_EQ(testing_util::read_file(dir.path() / "s/01-F/in.csv"), fas);
}

}  // namespace
