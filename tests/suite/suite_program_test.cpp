// The whole suite, run in-process: vem-yx and its companions in every run folder.
#include "suite/suite_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "common/constants.h"
#include "common/exit_status.h"
#include "suite/run_folder.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::write_file;

// Three layers over the half-space, 256 points at 0.01 s, no filter: quick runs.
const char* const kInput =
    "Suite test ground\n"
    "/const/\n h\n 980.0 1.0 1.0\n"
    "/dainf/\n h\n 256\n"
    "/tcinf/\n h\n 0.01 0.0\n"
    "/niinf/\n h\n 0.5 0.25\n"
    "/flinf/\n h\n 0\n h\n 2.0 0.1 20.0\n"
    "/file_frag/\n h\n 1\n h\n               record.acc\n h\n               NS\n"
    "/lyinf/\n h\n 4\n h\n"
    " 1 4.0 1.7 24480.0 0.05\n"
    " 2 6.0 1.8 87120.0 0.04\n"
    " 3 8.0 1.9 171000.0 0.03\n"
    " 4 0.0 2.1 887250.0 0.02\n";

/// A record of 200 values: two decaying sines of frequencies f1 and f2 Hz.
std::string record_text(double f1, double f2) {
  // The text opens with a title line and then a line that starts with the fragment name NS, which
  // write_suite searches for when it spoils a copy. The 200 values follow, one to a line.
  std::string text = "test record\nNS   horizontal\n";
  for (int i = 0; i < 200; ++i) {
    const double t = 0.01 * i;
    // The sines decay by exp(-t), and the second has half the amplitude of the first. At i = 0
    // both sines are zero, so a record begins at 0; its last value is taken at t = 1.99 s.
    const double value =
        100.0 * std::exp(-t) *
        (std::sin(2 * common::kPi * f1 * t) + 0.5 * std::sin(2 * common::kPi * f2 * t));
    char line[64];
    std::snprintf(line, sizeof line, "%12.6f\n", value);
    text += line;
  }
  return text;
}

/// A folder with the input, two good records and a record whose fifth value is not a number.
void write_suite(const fs::path& dir, const std::string& list) {
  write_file(dir / "vem-yx.idt", kInput);
  fs::create_directories(dir / "records");
  write_file(dir / "records/a.acc", record_text(2.0, 7.0));
  write_file(dir / "records/b.acc", record_text(1.0, 4.0));
  std::string bad = record_text(3.0, 5.0);
  // A replace of length 0 is an insertion. The outer find starts at "NS" and stops at the end of
  // that header line, so the five new lines land just before the first generated value: four
  // numbers that can be read, then "abc" in fifth place. The 200 generated values stay behind it.
  bad.replace(bad.find('\n', bad.find("NS")) + 1, 0, " 1.0\n 2.0\n 3.0\n 4.0\nabc\n");
  write_file(dir / "records/bad.acc", bad);
  write_file(dir / "records/list.txt", list);
}

// The comment line and the blank line take no number, so the runs are 01-NS, 02-NS and 03-NS, and
// the bad record is the second. The first two lines give no scale and are listed with 1; the last
// one gives 0.5.
const char* const kThreeRecords = "# two good, one bad\na.acc NS\nbad.acc NS\n\nb.acc NS 0.5\n";

// Calls the suite within the test process and returns its exit status. The two streams are caught
// apart and joined afterwards, so `console` holds everything from out before anything from err,
// whatever the order of writing. An earlier text in `console` is replaced, which lets a test use
// one string for several runs.
int run(const std::vector<std::string>& args, std::string* console = nullptr) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = suite::run_program(args, out, err);
  if (console != nullptr) *console = out.str() + err.str();
  return status;
}

/// The values of column `column` of a CSV text, header skipped.
std::vector<std::string> csv_column(const std::string& text, std::size_t column) {
  std::vector<std::string> values;
  std::istringstream in(text);
  std::string line;
  // The header is read and dropped here, so a file with nothing but a header gives an empty
  // vector. Tests rely on that to see that no run entered the statistics.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::size_t start = 0;
    // Each step moves `start` just past the next comma, so the line needs at least `column`
    // commas. Quotes have no meaning here: a comma within a quoted field would count as a
    // separator.
    for (std::size_t c = 0; c < column; ++c) start = line.find(',', start) + 1;
    // For column 1 of "a,bc,d", start is 2 and the next comma is at 4, so two characters, "bc",
    // are taken. In the last column find gives npos; the length is then huge and substr cuts it at
    // the end of the line.
    values.push_back(line.substr(start, line.find(',', start) - start));
  }
  return values;
}

// The two calls also differ in form: the list comes after the options or before them, and the job
// count is given as --jobs or as -j. Both must end with the status for stopped runs, because the
// bad record stops its own run and not the suite.
TEST(SuiteProgram, ThreeRecordsOneBadTheSameFilesWithOneOrTwoJobs) {
  testing_util::ScopedTempDir one;
  testing_util::ScopedTempDir two;
  write_suite(one.path(), kThreeRecords);
  write_suite(two.path(), kThreeRecords);
  std::string console;
  ASSERT_EQ(run({"-C", one.path().string(), "--jobs", "1", "records/list.txt"}, &console),
            suite::kExitRunsStopped)
      << console;
  ASSERT_EQ(run({"records/list.txt", "-C", two.path().string(), "-j", "2"}, &console),
            suite::kExitRunsStopped)
      << console;
  const fs::path s1 = one.path() / "vem-yx-suite";
  const fs::path s2 = two.path() / "vem-yx-suite";
  // The summaries must be equal byte for byte, so neither the order in which two workers finish
  // nor the name of the temporary folder may show in them.
  for (const char* file : {"runs.csv", "spectra.csv", "motions.csv"}) {
    EXPECT_EQ(read_file(s1 / file), read_file(s2 / file)) << file;
  }
  const std::string runs = read_file(s1 / "runs.csv");
  // Column 0 is the run's folder, 3 the scale, 4 the exit status and 5 the input's peak
  // acceleration. The stopped run keeps its row, with status 2 and an empty peak, so a reader can
  // tell it from a run whose peak is 0.
  EXPECT_EQ(csv_column(runs, 0), (std::vector<std::string>{"01-NS", "02-NS", "03-NS"}));
  EXPECT_EQ(csv_column(runs, 3), (std::vector<std::string>{"1", "1", "0.5"}));
  EXPECT_EQ(csv_column(runs, 4), (std::vector<std::string>{"0", "2", "0"}));
  EXPECT_EQ(csv_column(runs, 5)[1], "");
  EXPECT_FALSE(csv_column(runs, 5)[0].empty());
  EXPECT_EQ(read_file(s1 / "02-NS/message.txt"),
            "vem-yx ended with exit status 2:\n** Frag do not exit or Data do not exit **\n9999\n");
  // A run that ended well has no message.txt; the file's presence marks a run that stopped.
  EXPECT_FALSE(fs::exists(s1 / "01-NS/message.txt"));
  // Column 6 of the suite's spectra.csv counts the runs behind each row. Three were listed and one
  // stopped, so it is 2 everywhere. The check for an empty column comes first because the loop
  // would pass without testing anything.
  const auto counts = csv_column(read_file(s1 / "spectra.csv"), 6);
  ASSERT_FALSE(counts.empty());
  for (const auto& n : counts) EXPECT_EQ(n, "2");
}

// A record of zeros has no spectral ratio: it is listed, left out of the statistics and named,
// and the suite does not end as done.
TEST(SuiteProgram, AZeroMotionIsListedLeftOutOfTheStatisticsAndNamed) {
  // The second folder holds only the good record and serves as the reference: leaving the zero
  // motion out must give the statistics of a suite that never listed it.
  testing_util::ScopedTempDir with_zero;
  testing_util::ScopedTempDir alone;
  write_suite(with_zero.path(), "a.acc NS\nzero.acc NS\n");
  write_suite(alone.path(), "a.acc NS\n");
  std::string zeros = "zero record\nNS   horizontal\n";
  for (int i = 0; i < 200; ++i) zeros += "    0.000000\n";
  write_file(with_zero.path() / "records/zero.acc", zeros);
  std::string console;
  ASSERT_EQ(run({"-C", with_zero.path().string(), "records/list.txt"}, &console),
            suite::kExitRunsStopped)
      << console;
  EXPECT_NE(console.find("02-NS (a motion of zeros"), std::string::npos) << console;
  EXPECT_NE(console.find("statistics over 1 run)"), std::string::npos) << console;
  ASSERT_EQ(run({"-C", alone.path().string(), "records/list.txt"}, &console), common::kExitDone)
      << console;
  const fs::path s = with_zero.path() / "vem-yx-suite";
  const std::string runs = read_file(s / "runs.csv");
  EXPECT_EQ(csv_column(runs, 0), (std::vector<std::string>{"01-NS", "02-NS"}));
  // Both runs have status 0, so the suite's own status comes from the zero motion and not from a
  // program that failed. Its peak is written as "0", unlike the empty field of a stopped run.
  EXPECT_EQ(csv_column(runs, 4), (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(csv_column(runs, 5)[1], "0");
  // The statistics are those of the other run alone, to the byte.
  EXPECT_EQ(read_file(s / "spectra.csv"), read_file(alone.path() / "vem-yx-suite/spectra.csv"));
  // Two files without any values would also be equal, so this makes sure that a mean ratio was
  // written.
  EXPECT_FALSE(csv_column(read_file(s / "spectra.csv"), 1).front().empty());
}

TEST(SuiteProgram, AScaleOfTwoDoublesEveryPsaOfALinearRun) {
  testing_util::ScopedTempDir dir;
  // The same record may be listed twice: the number in front keeps the folders 01-NS and 02-NS
  // apart. Only the scale differs between the two runs, 1 by default and 2.
  write_suite(dir.path(), "a.acc NS\na.acc NS 2\n");
  std::string console;
  ASSERT_EQ(run({"-C", dir.path().string(), "records/list.txt"}, &console), common::kExitDone)
      << console;
  const fs::path s = dir.path() / "vem-yx-suite";
  const std::string once = read_file(s / "01-NS/vem-yx-motion/spectra.csv");
  const std::string twice = read_file(s / "02-NS/vem-yx-motion/spectra.csv");
  // Columns 2 and 3 are the spectral accelerations of the input and of the surface. In a linear
  // ground both grow with the scale.
  for (const std::size_t column : {2u, 3u}) {
    const auto a = csv_column(once, column);
    const auto b = csv_column(twice, column);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (std::size_t i = 0; i < a.size(); ++i) {
      // The tolerance is relative, 2e-7 of the doubled value, since both numbers come from printed
      // text and doubling the first also doubles its rounding error.
      EXPECT_NEAR(std::stod(b[i]), 2.0 * std::stod(a[i]), 2e-7 * std::stod(b[i])) << i;
    }
  }
  // The ratio of surface to input loses the common factor 2, so this column must agree as text,
  // with no tolerance.
  EXPECT_EQ(csv_column(once, 4), csv_column(twice, 4));
}

TEST(SuiteProgram, PreparedFoldersRunThroughGnuParallelCollectToTheSameFiles) {
  if (std::system("command -v parallel > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "GNU parallel is not installed";
  }
  testing_util::ScopedTempDir here;
  testing_util::ScopedTempDir elsewhere;
  write_suite(here.path(), kThreeRecords);
  write_suite(elsewhere.path(), kThreeRecords);
  // This ordinary run is the reference for the folders that are prepared, run by the script and
  // then collected.
  ASSERT_EQ(run({"-C", here.path().string(), "records/list.txt"}), suite::kExitRunsStopped);
  std::string console;
  // Preparing ends as done although one record is bad: the fault shows only when vem-yx reads that
  // record, and nothing has been run yet.
  ASSERT_EQ(run({"--prepare", "-C", elsewhere.path().string(), "records/list.txt"}, &console),
            common::kExitDone)
      << console;
  // Ampo-yx.frd is written by a vem-yx run, so its absence shows that the folder was prepared and
  // not run.
  EXPECT_FALSE(fs::exists(elsewhere.path() / "vem-yx-suite/01-NS/Ampo-yx.frd"));
  const std::string bin = fs::path(VEMYX_BINARY).parent_path().string();
  // The script gets the programs' directory through VEMYX_BIN. The pattern ends in a slash, so the
  // shell expands it to directories only, and run-folder.sh, which lies beside the run folders, is
  // not handed over as a run.
  const std::string command = "cd '" + elsewhere.path().string() + "' && VEMYX_BIN='" + bin +
                              "' parallel --will-cite sh vem-yx-suite/run-folder.sh ::: "
                              "vem-yx-suite/*/ > /dev/null 2>&1";
  std::system(command.c_str());  // one folder stops: parallel's status counts the failures
  // Collecting takes no list: it works from what the suite's folder holds. The stopped run must be
  // recognised from its folder, so the status is the same as for the suite run directly.
  ASSERT_EQ(run({"--collect", "-C", elsewhere.path().string()}, &console), suite::kExitRunsStopped)
      << console;
  for (const char* file : {"runs.csv", "spectra.csv"}) {
    EXPECT_EQ(read_file(here.path() / "vem-yx-suite" / file),
              read_file(elsewhere.path() / "vem-yx-suite" / file))
        << file;
  }
}

/// The rows of a run's spectra.csv at 5 % damping: period, psa_input, psa_surface, ratio.
std::vector<std::array<double, 4>> spectra_at_five_percent(const fs::path& file) {
  std::vector<std::array<double, 4>> rows;
  std::istringstream in(read_file(file));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    double period = 0, damping = 0, input = 0, surface = 0, ratio = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf,%lf", &period, &damping, &input, &surface,
                          &ratio),
              5)
        << file << ": " << line;
    // An exact comparison works here because the text "0.05" and the literal are turned into the
    // same nearest double. A value computed in another way could miss it and leave the rows empty.
    if (damping == 0.05) rows.push_back({period, input, surface, ratio});
  }
  return rows;
}

// Two records and a point source by RVT in one suite: the RVT run is vem-yx-rvt's alone, listed
// in runs.csv, and in the statistics with the others; run-folder.sh runs it the same way.
TEST(SuiteProgram, AnRvtLineJoinsTheRecordsInRunsAndStatistics) {
  testing_util::ScopedTempDir here;
  testing_util::ScopedTempDir elsewhere;
  const std::string list =
      "a.acc NS\nb.acc NS 0.5\nrvt:source 6.5,20 src --acc-unit 0.01 --region cena\n";
  write_suite(here.path(), list);
  write_suite(elsewhere.path(), list);
  std::string console;
  ASSERT_EQ(run({"-C", here.path().string(), "records/list.txt"}, &console), common::kExitDone)
      << console;
  const fs::path s = here.path() / "vem-yx-suite";
  const std::string runs = read_file(s / "runs.csv");
  EXPECT_EQ(csv_column(runs, 0), (std::vector<std::string>{"01-NS", "02-NS", "03-src"}));
  // The comma of "6.5,20" is listed as a space, so the field needs no quotes and the columns after
  // it stay in place. The label src is missing here because it has gone into the folder's name,
  // 03-src.
  EXPECT_EQ(csv_column(runs, 1)[2], "rvt:source 6.5 20 --acc-unit 0.01 --region cena");
  EXPECT_EQ(csv_column(runs, 4), (std::vector<std::string>{"0", "0", "0"}));
  const std::string summary = read_file(s / "03-src/vem-yx-rvt/summary.csv");
  // The line breaks on both sides tie the match to a whole row. Without the last one, a peak of
  // 0.12 would also be found in a row that says 0.123.
  EXPECT_NE(summary.find("\npga_input," + csv_column(runs, 5)[2] + "\n"), std::string::npos);
  EXPECT_NE(summary.find("\npga_surface," + csv_column(runs, 6)[2] + "\n"), std::string::npos);
  // No record, no vem-yx and no vem-yx-motion in the RVT folder.
  for (const char* absent : {"Ampo-yx.frd", "vem-yx-motion", "record.acc"})
    EXPECT_FALSE(fs::exists(s / "03-src" / absent)) << absent;

  // The statistics over the three runs, from their own spectra.csv.
  const std::vector<std::vector<std::array<double, 4>>> each = {
      spectra_at_five_percent(s / "01-NS/vem-yx-motion/spectra.csv"),
      spectra_at_five_percent(s / "02-NS/vem-yx-motion/spectra.csv"),
      spectra_at_five_percent(s / "03-src/vem-yx-rvt/spectra.csv")};
  std::istringstream stats(read_file(s / "spectra.csv"));
  std::string line;
  std::getline(stats, line);
  // k counts the rows of the statistics and at the same time picks the row of each run's own 5 %
  // spectrum, so both must list the same periods in the same order.
  std::size_t k = 0;
  for (; std::getline(stats, line); ++k) {
    // This has to end the test at once, since k is used as an index just below.
    ASSERT_LT(k, each[0].size());
    double period = 0, mean = 0, median = 0, ln_std = 0, median_in = 0, median_out = 0;
    int n = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf,%lf,%lf,%d", &period, &mean, &median,
                          &ln_std, &median_in, &median_out, &n),
              7)
        << line;
    EXPECT_EQ(n, 3);
    std::array<double, 3> ratio{}, in{}, out{};
    for (std::size_t j = 0; j < 3; ++j) {
      EXPECT_NEAR(each[j][k][0], period, 1e-9 * period);
      in[j] = each[j][k][1];
      out[j] = each[j][k][2];
      ratio[j] = each[j][k][3];
    }
    const double m = (ratio[0] + ratio[1] + ratio[2]) / 3;
    // The spread is measured about the mean of the logarithms, which is neither the logarithm of
    // the mean ratio m nor that of the median.
    const double lm = (std::log(ratio[0]) + std::log(ratio[1]) + std::log(ratio[2])) / 3;
    double squares = 0;
    for (const double r : ratio) squares += (std::log(r) - lm) * (std::log(r) - lm);
    // The array is taken by value, so sorting it leaves ratio, in and out in the order of the
    // runs.
    const auto middle = [](std::array<double, 3> v) {
      std::sort(v.begin(), v.end());
      return v[1];
    };
    EXPECT_NEAR(mean, m, 1e-8 * m) << line;
    EXPECT_NEAR(median, middle(ratio), 1e-8 * median) << line;
    // This is the sample deviation, divided by n - 1 = 2. Ratios whose logarithms are 0, 1 and 2
    // have lm = 1 and squares = 1 + 0 + 1 = 2, which gives ln_std = 1.
    EXPECT_NEAR(ln_std, std::sqrt(squares / 2), 1e-8 * ln_std) << line;
    // The medians of input and surface are taken each on its own, so they may come from different
    // runs, and their quotient need not be the median ratio.
    EXPECT_NEAR(median_in, middle(in), 1e-8 * median_in) << line;
    EXPECT_NEAR(median_out, middle(out), 1e-8 * median_out) << line;
  }
  // The loop above would also pass on statistics that break off early; this asks for a row at
  // every period.
  EXPECT_EQ(k, each[0].size());

  ASSERT_EQ(run({"--prepare", "-C", elsewhere.path().string(), "records/list.txt"}, &console),
            common::kExitDone);
  const std::string bin = fs::path(VEMYX_BINARY).parent_path().string();
  for (const char* folder : {"01-NS", "02-NS", "03-src"}) {
    // The folders are run one by one here, without GNU parallel, and each must end with status 0,
    // the RVT folder included.
    const std::string command = "cd '" + elsewhere.path().string() + "' && VEMYX_BIN='" + bin +
                                "' sh vem-yx-suite/run-folder.sh vem-yx-suite/" + folder +
                                " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << folder;
  }
  ASSERT_EQ(run({"--collect", "-C", elsewhere.path().string()}, &console), common::kExitDone)
      << console;
  for (const char* file : {"runs.csv", "spectra.csv", "motions.csv", "03-src/vem-yx.idt",
                           "03-src/vem-yx-rvt/spectra.csv", "03-src/vem-yx-rvt/profile.csv"})
    EXPECT_EQ(read_file(s / file), read_file(elsewhere.path() / "vem-yx-suite" / file)) << file;
  EXPECT_FALSE(fs::exists(elsewhere.path() / "vem-yx-suite/03-src/vem-yx-motion"));
}

// An RVT line's file is read before anything runs: a bad one stops the suite, named as the list
// writes it, with the line.
TEST(SuiteProgram, AnRvtLinesFileThatCannotBeUsedStopsTheSuiteBeforeItRuns) {
  // `file` is the text of records/in.csv, or null when no such file is to be written; `line` is
  // the list's second line; `message` is the part of the console text that must appear.
  const struct {
    const char* file;
    const char* line;
    const char* message;
  } cases[] = {
      {nullptr, "rvt:fas none.csv 8", "list.txt:2: the file \"none.csv\" cannot be read"},
      {"frequency_hz,fas\n0.1,0\n2,0\n", "rvt:fas in.csv 8",
       "list.txt:2: the FAS file \"in.csv\" holds no amplitude above zero"},
      {"frequency_hz,fas\n0.1,1\n0.05,2\n", "rvt:fas in.csv 8 F",
       "list.txt:2: the FAS file \"in.csv\", line 3: frequency_hz 0.05 does not increase"},
      {"period_s,psa\n0.1,1\n0.1,2\n", "rvt:target in.csv 8",
       "list.txt:2: the target file \"in.csv\" gives the period 0.1 s twice"},
      {"frequency_hz,fas\n0.1,1\n2,1\n", "rvt:target in.csv 8",
       "list.txt:2: the target file \"in.csv\": in.csv, line 1: the header is not"},
  };
  for (const auto& c : cases) {
    testing_util::ScopedTempDir dir;
    // A good record comes first, so the faulty line is always the second and the messages begin
    // with list.txt:2. It also shows that a usable first line is not run before the fault is
    // found.
    write_suite(dir.path(), std::string("a.acc NS\n") + c.line + "\n");
    if (c.file != nullptr) write_file(dir.path() / "records/in.csv", c.file);
    std::string console;
    // EXPECT and not ASSERT, so that one failing case does not hide those after it.
    EXPECT_EQ(run({"-C", dir.path().string(), "records/list.txt"}, &console), common::kExitBadInput)
        << c.line;
    EXPECT_NE(console.find(c.message), std::string::npos) << c.line << ": " << console;
    // The fault must be found before the suite's folder is made, so that nothing has to be cleared
    // away.
    EXPECT_FALSE(fs::exists(dir.path() / "vem-yx-suite")) << c.line;
  }
  // Without a record vem-yx's reader asks for a power of two: told once, before the runs.
  testing_util::ScopedTempDir dir;
  write_suite(dir.path(), "a.acc NS\nrvt:source 6,20 --acc-unit 0.01\n");
  std::string input = kInput;
  // Puts 200 in place of the 256 points of /dainf/. 256 is 2 to the power 8, while 200 lies
  // between 128 and 256 and is no power of two. The record on the first line may still be used
  // with it; the RVT line may not.
  input.replace(input.find(" 256\n"), 5, " 200\n");
  write_file(dir.path() / "vem-yx.idt", input);
  std::string console;
  EXPECT_EQ(run({"-C", dir.path().string(), "records/list.txt"}, &console), common::kExitBadInput);
  EXPECT_NE(console.find("list.txt:2: an RVT line's run reads no record: vem-yx.idt cannot then "
                         "be used (vem-yx stops there with 9999):\n / ndat = 200 of /dainf/ is "
                         "not a power of two"),
            std::string::npos)
      << console;
  EXPECT_FALSE(fs::exists(dir.path() / "vem-yx-suite"));
}

// A ground beyond vem-yx (22 layers): every run goes to the companions alone, in-process and
// through the script, said once; the summaries are made as for a small ground.
TEST(SuiteProgram, AGroundBeyondVemYxRunsTheCompanionsAlone) {
  testing_util::ScopedTempDir here;
  testing_util::ScopedTempDir elsewhere;
  std::string input = kInput;
  std::string layers = " 22\n h\n";
  for (int k = 1; k <= 21; ++k) layers += " " + std::to_string(k) + " 1.0 1.8 87120.0 0.04\n";
  layers += " 22 0.0 2.1 887250.0 0.02\n";
  // /lyinf/ is the last section of kInput, so everything from its layer count to the end can be
  // replaced. The new text has 21 layers of thickness 1.0 and a last one of thickness 0.0 for the
  // half-space, 22 in all, and the half-space counts towards the limit of 20.
  input.replace(input.find(" 4\n h\n"), std::string::npos, layers);
  for (const fs::path& dir : {here.path(), elsewhere.path()}) {
    write_suite(dir, "a.acc NS\nb.acc NS 0.5\n");
    write_file(dir / "vem-yx.idt", input);
  }
  std::string console;
  ASSERT_EQ(run({"-C", here.path().string(), "records/list.txt"}, &console), common::kExitDone)
      << console;
  const std::string line =
      "vem-yx-suite: the ground has 22 layers, vem-yx takes 20: vem-yx is not run, the run "
      "folders hold no vem-yx run files (vem-yx.odt, Acci-yx.frd, Ampo-yx.frd)\n";
  const std::size_t at = console.find(line);
  ASSERT_NE(at, std::string::npos) << console;
  // The search goes on after the first notice, so a second one, for example one for each run,
  // would be found.
  EXPECT_EQ(console.find("vem-yx takes 20", at + line.size()), std::string::npos) << console;
  const fs::path s = here.path() / "vem-yx-suite";
  for (const char* run : {"01-NS", "02-NS"}) {
    EXPECT_FALSE(fs::exists(s / run / "Ampo-yx.frd")) << run;
    EXPECT_FALSE(fs::exists(s / run / "vem-yx.odt")) << run;
    EXPECT_TRUE(fs::exists(s / run / "vem-yx-motion/summary.csv")) << run;
  }
  // Leaving vem-yx out is no failure: both runs are listed with status 0.
  EXPECT_EQ(csv_column(read_file(s / "runs.csv"), 4), (std::vector<std::string>{"0", "0"}));

  ASSERT_EQ(run({"--prepare", "-C", elsewhere.path().string(), "records/list.txt"}, &console),
            common::kExitDone);
  EXPECT_NE(console.find(line), std::string::npos) << console;
  const fs::path script = elsewhere.path() / "vem-yx-suite/run-folder.sh";
  // The choice is made when the script is written, not when it runs. The line break in the search
  // keeps a step whose name merely begins with vem-yx from matching.
  EXPECT_EQ(read_file(script).find("step vem-yx\n"), std::string::npos);
  const std::string bin = fs::path(VEMYX_BINARY).parent_path().string();
  for (const char* run : {"01-NS", "02-NS"}) {
    const std::string command = "cd '" + elsewhere.path().string() + "' && VEMYX_BIN='" + bin +
                                "' sh vem-yx-suite/run-folder.sh vem-yx-suite/" + run +
                                " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << run;
  }
  ASSERT_EQ(run({"--collect", "-C", elsewhere.path().string()}, &console), common::kExitDone)
      << console;
  for (const char* file : {"runs.csv", "spectra.csv"})
    EXPECT_EQ(read_file(s / file), read_file(elsewhere.path() / "vem-yx-suite" / file)) << file;
}

/// The test ground with the record unit and a strain-compatible section: Darendeli curves in
/// the top layer, `maxit` iterations at most to a tolerance of `tol` percent.
std::string equivalent_linear_input(int maxit, double tol) {
  std::ostringstream text;
  // The new sections are added after the layers. Note the order: the input takes the tolerance
  // before the iteration limit, the reverse of this function's parameters.
  text << kInput << "/motin/\n h\n 0.01\n"
       << "/eqlin/\n h\n 0.65 " << tol << ' ' << maxit << "\n h\n 2.0 9.81 9.81\n h\n 1\n h\n"
       << " 1 2 15.0 1.0 0.5 1.0 10\n";
  return text.str();
}

TEST(SuiteProgram, AnEquivalentLinearSuiteSummarisesTheStrainCompatibleRuns) {
  testing_util::ScopedTempDir dir;
  // An RVT line iterates by RVT: its converged column is vem-yx-rvt's.
  write_suite(dir.path(), "a.acc NS 5\nrvt:source 7,10\n");
  write_file(dir.path() / "vem-yx.idt", equivalent_linear_input(40, 1.0));
  std::string console;
  ASSERT_EQ(run({"-C", dir.path().string(), "records/list.txt"}, &console), common::kExitDone)
      << console;
  const fs::path s = dir.path() / "vem-yx-suite";
  // Column 7 tells whether the iteration converged: 1 for both runs here, 0 for both further down.
  EXPECT_EQ(csv_column(read_file(s / "runs.csv"), 7), (std::vector<std::string>{"1", "1"}));
  EXPECT_TRUE(fs::exists(s / "02-rvt/vem-yx-rvt/iterations.csv"));
  // Two runs: the mean is the median, of the strain-compatible grounds' spectra.
  const std::string own = read_file(s / "01-NS/vem-yx-eql/vem-yx-motion/spectra.csv");
  const double ratio = std::stod(csv_column(own, 4).front());
  const double rvt_ratio =
      std::stod(csv_column(read_file(s / "02-rvt/vem-yx-rvt/spectra.csv"), 4).front());
  const auto medians = csv_column(read_file(s / "spectra.csv"), 2);
  ASSERT_FALSE(medians.empty());
  // With an even number of runs the median is the mean of the two middle values, here of the only
  // two ratios. The tolerance is scaled by the first of them.
  EXPECT_NEAR(std::stod(medians.front()), (ratio + rvt_ratio) / 2, 1e-8 * ratio);
  // The linear run of the same record must differ from the strain-compatible one. If they were
  // equal, the check above could not tell which of the two the statistics had used.
  EXPECT_NE(own, read_file(s / "01-NS/vem-yx-motion/spectra.csv"));

  // One iteration to a tolerance it cannot meet: not converged, left out of the statistics.
  write_file(dir.path() / "vem-yx.idt", equivalent_linear_input(1, 1e-6));
  // The suite runs again in the same directory, so it must accept and replace the folder it made
  // before. Column 4 then shows status 6 for both runs.
  ASSERT_EQ(run({"-C", dir.path().string(), "records/list.txt"}, &console), suite::kExitRunsStopped)
      << console;
  const std::string runs = read_file(s / "runs.csv");
  EXPECT_EQ(csv_column(runs, 4), (std::vector<std::string>{"6", "6"}));
  EXPECT_EQ(csv_column(runs, 7), (std::vector<std::string>{"0", "0"}));
  EXPECT_TRUE(
      read_file(s / "02-rvt/message.txt").starts_with("vem-yx-rvt ended with exit status 6:"));
  // With no converged run left, spectra.csv is still written, but with its header alone.
  EXPECT_TRUE(csv_column(read_file(s / "spectra.csv"), 0).empty());
}

/// What vem-yx-suite itself ended with, run as a process in `dir` with `environment` before it.
struct Ended {
  int status = -1;  // -1: it did not exit (a signal ended it)
  std::string out;
  std::string err;
};

Ended run_binary(const fs::path& dir, const std::string& environment, const std::string& args) {
  // The environment goes in unquoted, so the shell sets its assignments for this one command and
  // expands the variables in them. The cd makes the suite work in `dir` without -C, which is why
  // its messages name paths from "./", and puts out.txt and err.txt there too.
  const std::string command = "cd '" + dir.string() + "' && " + environment + " '" + VEMYX_BIN_DIR +
                              "/vem-yx-suite' " + args + " > out.txt 2> err.txt";
  const int raw = std::system(command.c_str());
  Ended ended;
  if (WIFEXITED(raw)) ended.status = WEXITSTATUS(raw);
  ended.out = read_file(dir / "out.txt");
  ended.err = read_file(dir / "err.txt");
  return ended;
}

// A run stops, and the disk is full for its message: the worker's fault ends the suite with
// the file status, never an abort, and no summary reads the folder as a run that ended well.
TEST(SuiteProgram, AMessageThatCannotBeWrittenEndsTheSuiteWithTheFileStatus) {
  // A preloaded library takes effect only when a process starts, so this test needs the real
  // program and not run(). AddressSanitizer would object to a library loaded ahead of its runtime,
  // hence the first option. The ${...:+...} form adds the caller's own options after a colon, and
  // adds nothing when there are none.
  const std::string full_disk =
      "LD_PRELOAD='" FAULT_SHIM
      "' FAULT_SHIM_ACTION=enospc FAULT_SHIM_FILE=message.txt"
      " ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}";
  for (const char* jobs : {"1", "2"}) {
    testing_util::ScopedTempDir dir;
    write_suite(dir.path(), kThreeRecords);
    const Ended e =
        run_binary(dir.path(), full_disk, std::string("-j ") + jobs + " records/list.txt");
    // Two things go wrong here, a stopped run and a file that cannot be written, and the file
    // fault must decide the status.
    EXPECT_EQ(e.status, common::kExitFileFault) << jobs << " jobs: " << e.out << e.err;
    const fs::path message = dir.path() / "vem-yx-suite/02-NS/message.txt";
    // The runs are made in the suite's new folder, which takes the old one's place at the end.
    EXPECT_TRUE(e.err.starts_with("vem-yx-suite: ./.vem-yx-suite.partial-")) << e.err;
    // The middle of the path is a temporary folder name that the test cannot know, so only the
    // beginning and the end of the message are compared.
    EXPECT_TRUE(e.err.ends_with("/02-NS/message.txt: cannot be written\n")) << jobs << " jobs";
    EXPECT_NE(e.out.find("02-NS: its end cannot be kept: "), std::string::npos) << e.out;
    // The worker's fault must not cut off the other runs: the one listed after the bad record ends
    // normally as well, with one job and with two.
    EXPECT_NE(e.out.find("01-NS: ended normally"), std::string::npos) << e.out;
    EXPECT_NE(e.out.find("03-NS: ended normally"), std::string::npos) << e.out;
    EXPECT_FALSE(fs::exists(message));
    EXPECT_FALSE(fs::exists(dir.path() / "vem-yx-suite/runs.csv"));
  }
}

// run-folder.sh keeps each program's console lines in console.txt: a record of that name is
// copied under another, and the script's run reads it whole.
TEST(SuiteProgram, ARecordNamedLikeTheScriptsConsoleFileRunsThroughTheScript) {
  testing_util::ScopedTempDir dir;
  write_suite(dir.path(), "console.txt NS\n");
  fs::copy_file(dir.path() / "records/a.acc", dir.path() / "records/console.txt");
  std::string console;
  ASSERT_EQ(run({"--prepare", "-C", dir.path().string(), "records/list.txt"}, &console),
            common::kExitDone)
      << console;
  const fs::path folder = dir.path() / "vem-yx-suite/01-NS";
  // The copy's name comes from the suite's own function, so the test does not depend on how it is
  // formed, only on its being different.
  const std::string copy = suite::record_copy_name("console.txt");
  EXPECT_NE(copy, "console.txt");
  const std::string bin = fs::path(VEMYX_BINARY).parent_path().string();
  const std::string command = "cd '" + dir.path().string() + "' && VEMYX_BIN='" + bin +
                              "' sh vem-yx-suite/run-folder.sh vem-yx-suite/01-NS > /dev/null "
                              "2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_FALSE(fs::exists(folder / "message.txt")) << read_file(folder / "message.txt");
  // The copy must still be the whole record after the script has run; console lines written to the
  // same name would have replaced or lengthened it.
  EXPECT_EQ(read_file(folder / copy), read_file(dir.path() / "records/a.acc"));
  EXPECT_TRUE(fs::exists(folder / "vem-yx-motion/summary.csv"));
  EXPECT_EQ(run({"--collect", "-C", dir.path().string()}, &console), common::kExitDone) << console;
}

TEST(SuiteProgram, CommandLineAndFaultsOfTheListOrInput) {
  testing_util::ScopedTempDir dir;
  // The second line names a record but no fragment, which the list check below must report with
  // its line number.
  write_suite(dir.path(), "a.acc NS\nb.acc\n");
  const std::string d = dir.path().string();
  std::string console;
  EXPECT_EQ(run({"--help"}, &console), common::kExitDone);
  EXPECT_NE(console.find("record-file frag [scale]"), std::string::npos);
  // Each of these is a misuse of the command line: no list at all, two modes at once, a list given
  // to --collect, a job count of 0 and two lists. They must be refused as usage faults, before any
  // file is looked at.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"--prepare", "--collect", "x"}, {"--collect", "x"}, {"-j", "0", "x"}, {"a", "b"}}) {
    EXPECT_EQ(run(args, &console), common::kExitUsage) << console;
  }
  // A number out of range is told by the option's name and range, never echoed whole.
  EXPECT_EQ(run({"-j", std::string(300, '9'), "x"}, &console), common::kExitUsage);
  EXPECT_EQ(console, "vem-yx-suite: --jobs: takes a whole number from 1 to 4096, not \"" +
                         std::string(40, '9') + "...\"; see vem-yx-suite --help\n");
  EXPECT_EQ(run({"-C", d, "records/list.txt"}, &console), common::kExitBadInput);
  EXPECT_EQ(console, "vem-yx-suite: " + d +
                         "/records/list.txt:2: expected \"record-file frag [scale]\", found 1 "
                         "item\n");
  // No run has got as far as making a suite folder yet, so there is nothing to collect.
  EXPECT_EQ(run({"-C", d, "--collect"}, &console), common::kExitBadInput);
  // The list is mended first, so that the next fault can only come from vem-yx.idt.
  write_file(dir.path() / "records/list.txt", "a.acc NS\n");
  write_file(dir.path() / "vem-yx.idt", "/file_frag/\n h\n -1\n");
  EXPECT_EQ(run({"-C", d, "records/list.txt"}, &console), common::kExitBadInput);
  EXPECT_EQ(console, "vem-yx-suite: " + d +
                         "/vem-yx.idt: a suite needs a record: ifrag of /file_frag/ must be a "
                         "positive integer\n");
  // A folder vem-yx-suite that the suite did not make is left alone.
  write_file(dir.path() / "vem-yx.idt", kInput);
  fs::create_directories(dir.path() / "vem-yx-suite");
  // The folder holds a foreign file and nothing the suite wrote, so the suite must refuse it and
  // leave the note unchanged.
  write_file(dir.path() / "vem-yx-suite/notes.txt", "mine");
  EXPECT_EQ(run({"-C", d, "records/list.txt"}, &console), common::kExitBadInput);
  EXPECT_EQ(read_file(dir.path() / "vem-yx-suite/notes.txt"), "mine");
  // Inputs only from plain files: a pipe as the list or as vem-yx.idt never blocks the suite.
  fs::remove_all(dir.path() / "vem-yx-suite");
  // Opening a pipe for reading waits until someone opens it for writing, and nobody does here. A
  // suite that simply opened the list would hang and not fail. The list's own name stays free for
  // the last check.
  ASSERT_EQ(::mkfifo((dir.path() / "records/pipe.txt").c_str(), 0600), 0);
  EXPECT_EQ(run({"-C", d, "records/pipe.txt"}, &console), common::kExitFileFault) << console;
  // mkfifo fails when the path exists, so the plain input has to go first. The list is a plain
  // file again in the last call, which leaves the pipe in place of vem-yx.idt as the only fault.
  fs::remove(dir.path() / "vem-yx.idt");
  ASSERT_EQ(::mkfifo((dir.path() / "vem-yx.idt").c_str(), 0600), 0);
  EXPECT_EQ(run({"-C", d, "records/list.txt"}, &console), common::kExitFileFault) << console;
}

}  // namespace
