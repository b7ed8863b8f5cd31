/*
 * Exercises the record converter at two levels: most tests call record::run_program in the test
 * process through run(), while those about exit codes, input/output faults and pipes start the
 * built program through a shell with run_binary(). Expected accelerations are computed in the
 * tests and compared with what run::read_record_file reads back from the written record, so writer
 * and reader are checked against each other. Work files go into a temporary directory made by each
 * test or case. Two tests carry the output further, one into a full run and one into the run
 * loader, using the input lines that --idt-lines prints.
 */
#include "record/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>

#include "common/exit_status.h"
#include "common/stop.h"
#include "common/version.h"
#include "run/load_run.h"
#include "run/record_file.h"
#include "run/run_driver.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// A completed run and a refused one have the same shape, so a test can compare both without
// handling exceptions. An empty refusal means that run_program returned by itself, and tests print
// that field when a status is not the expected one.
struct Result {
  int status;
  std::string out;
  std::string err;
  std::string refusal;  // the message a refusal carries up to main
};

// Runs the program without a process. Only common::Refusal is caught; another exception goes on to
// the test framework and fails the test. What had been written to out and err before the refusal
// is kept, so a test can show that a refused run printed no summary.
Result run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  try {
    // The status must be taken before the streams are read: the call fills out and err, and the
    // return statement below then copies their text.
    const int status = record::run_program(args, out, err);
    return {status, out.str(), err.str(), ""};
  } catch (const common::Refusal& refusal) {
    return {refusal.status, out.str(), err.str(), refusal.what()};
  }
}

// Gives the full path as text because the refusals quote the input as it was given, and tests
// build their expected messages from this same string.
std::string fixture(const std::string& name) {
  return (testing_util::data_dir() / "record" / name).string();
}

/// The values vem-yx reads from `path` for `frag`, without its zero padding.
std::vector<double> read_back(const fs::path& path, const std::string& frag, std::size_t count) {
  // The reader needs a stream for its own output; it is dropped here, as only the values matter.
  std::ostringstream spectrum_file;
  std::vector<double> values = run::read_record_file(path, frag, 8192, spectrum_file);
  // Must come before the resize: a result shorter than count would be filled up with zeros there
  // and could look like a record of the right length.
  EXPECT_GE(values.size(), count);
  values.resize(count);
  return values;
}

/// Seven significant digits are written: the values agree to 5e-7 of the largest.
void expect_values(const std::vector<double>& got, const std::vector<double>& expected) {
  // Stops this helper before the loop can index past the shorter vector. ASSERT leaves only this
  // function, so the calling test goes on with its next statement.
  ASSERT_EQ(got.size(), expected.size());
  double largest = 0.0;
  for (const double v : expected) largest = std::max(largest, std::fabs(v));
  // A mantissa has the form 0.ddddddd, so rounding moves it by at most 0.5e-7, and it is at least
  // 0.1; the relative error therefore reaches 5e-7 at most. Scaling by the largest value gives
  // small and zero values the same absolute allowance.
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], expected[i], 5e-7 * largest) << "value " << i + 1;
}

// Each fixture holds twelve values, and the expected ones are worked out here from the raw
// numbers, so a wrong scale factor, a lost value or a shifted order shows at the value concerned.
TEST(RecordProgram, ConvertsEachLayoutValueByValue) {
  const double peer_g[] = {0.01, 0.02,   -0.015,  0.005, 0.0,   -0.025,
                           0.03, 0.0125, -0.0075, 0.004, 0.001, -0.002};
  std::vector<double> peer_gal;
  // One g is 980.665 gal. The largest value, 0.03 g, becomes 29.41995 gal; it is the seventh value
  // and the first stands at time 0, which gives the 0.060 s in the expected summary.
  for (const double g : peer_g) peer_gal.push_back(g * 980.665);
  const double counts[] = {8009, 9006, 7998, 8001, 8009, 8007, 8002, 8005, 8006, 8003, 8003, 8005};
  // The counts carry an offset that must go before scaling. They sum to 97054, so the mean is
  // 8087.83, and the first count gives (8009 - 8087.83) * 3920 / 6182761 = -0.04998 gal.
  const double mean = std::accumulate(std::begin(counts), std::end(counts), 0.0) / 12.0;
  std::vector<double> knet_gal;
  for (const double c : counts) knet_gal.push_back((c - mean) * 3920.0 / 6182761.0);
  // The numerators are in gal and --units g asks for g, hence the division. The last one, -12 /
  // 980.665 = -0.0122366, is the peak in the expected summary, with its sign, at 11 * 0.01 = 0.110
  // s.
  const std::vector<double> cosmos_g{0.5 / 980.665,    -1.25 / 980.665, 2.0 / 980.665,
                                     -3.5 / 980.665,   4.75 / 980.665,  -6.0 / 980.665,
                                     7.125 / 980.665,  -8.5 / 980.665,  9.0 / 980.665,
                                     -10.25 / 980.665, 11.5 / 980.665,  -12.0 / 980.665};
  const std::vector<double> smc_ms2{0.015057,  -0.022223, -0.019234, 0.031562, -0.03244,  0.035638,
                                    -0.051941, 0.057933,  -0.055295, 0.054933, -0.054174, 0.045081};
  std::vector<double> text_gal;
  // Gives 10, -20, 30 and so on to -120 gal. The file holds a hundredth of these numbers, starting
  // with 0.1, and is read as m/s2, where 1 m/s2 is 100 gal. With a step of 0.02 s the twelfth
  // value stands at 0.220 s.
  for (int i = 1; i <= 12; ++i) text_gal.push_back((i % 2 ? 10.0 : -10.0) * i);

  // frag is the name under which the values must be found again: taken from the header where there
  // is one, set by --frag, or ACC for plain text. summary_start is compared as a prefix, so the
  // summary may say more after it.
  struct Case {
    std::vector<std::string> args;
    std::string frag;
    std::vector<double> expected;
    std::string summary_start;
  };
  const Case cases[] = {
      {{fixture("hand.AT2")},
       "090",
       peer_gal,
       "PEER NGA AT2: 12 points in, 12 out, dt 0.01 s, gal, peak 29.4199 gal at 0.060 s"},
      {{fixture("hand.NS")},
       "NS",
       knet_gal,
       "K-NET/KiK-net ASCII: 12 points in, 12 out, dt 0.01 s"},
      {{fixture("hand.V2"), "--units", "g"},
       "360",
       cosmos_g,
       "COSMOS V2: 12 points in, 12 out, dt 0.01 s, g, peak -0.0122366 g at 0.110 s"},
      {{fixture("hand.smc"), "--units", "m/s2", "--frag", "H360"},
       "H360",
       smc_ms2,
       "USGS SMC: 12 points in, 12 out, dt 0.01 s, m/s2"},
      {{fixture("two_column.txt"), "--from-units", "m/s2"},
       "ACC",
       text_gal,
       "plain text: 12 points in, 12 out, dt 0.02 s, gal, peak -120 gal at 0.220 s"},
  };
  for (const auto& c : cases) {
    // A new directory for each case keeps a record of the case before from being read back if this
    // one writes nothing.
    testing_util::ScopedTempDir dir;
    const fs::path output = dir.path() / "out.acc";
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", output.string()});
    const Result result = run(args);
    ASSERT_EQ(result.status, 0) << result.refusal;
    EXPECT_EQ(result.err, "");
    // rfind with position 0 can match only at the very start, so this tests a prefix without
    // searching the rest of the text.
    EXPECT_EQ(result.out.rfind(c.summary_start, 0), 0u) << result.out;
    expect_values(read_back(output, c.frag, 12), c.expected);
  }
}

// Pins the text itself, which reading back cannot do: a title line, a frag line, then one value to
// a line. The title tells both the unit of the source and the unit written, since they differ
// here.
TEST(RecordProgram, WritesTheRecordLayout) {
  testing_util::ScopedTempDir dir;
  const fs::path output = dir.path() / "peer.acc";
  ASSERT_EQ(run({fixture("hand.AT2"), "-o", output.string()}).status, 0);
  std::istringstream text(testing_util::read_file(output));
  std::string title, frag, first, second;
  std::getline(text, title);
  std::getline(text, frag);
  std::getline(text, first);
  std::getline(text, second);
  EXPECT_EQ(title,
            "vem-yx-record from PEER NGA AT2 hand.AT2 (Test Valley-01, 1/1/2000, Hand Station, "
            "090): 12 values at 0.01 s in g, written in gal");
  // The frag fills a field of five characters, so 090 gets two blanks, and two more separate it
  // from the station text.
  EXPECT_EQ(frag, "090    Test Valley-01, 1/1/2000, Hand Station, 090");
  // 0.01 g * 980.665 = 9.80665 gal, written with a mantissa below 1 and seven digits; the second
  // value, 0.02 g, is 19.6133 gal.
  EXPECT_EQ(first, "  0.9806650E+01");
  EXPECT_EQ(second, "  0.1961330E+02");

  // Plain text tells no station: the frag line is the frag alone, blank-filled.
  const fs::path plain = dir.path() / "plain.acc";
  ASSERT_EQ(run({fixture("two_column.txt"), "--from-units", "gal", "-o", plain.string()}).status,
            0);
  const std::string written = testing_util::read_file(plain);
  // The 22 characters are the frag line of five and its line end, then a value line of fifteen and
  // its line end. Reading starts after the first line end, which closes the title.
  EXPECT_EQ(written.substr(written.find('\n') + 1, 22), "ACC  \n  0.1000000E+00\n");
}

TEST(RecordProgram, TitleNeverTakenForTheFrag) {
  testing_util::ScopedTempDir dir;
  const fs::path output = dir.path() / "out.acc";
  // The frag asked for equals the first five characters of the program's name, with which the
  // title text begins. A reader that looks for a line starting with the frag would stop at the
  // title, so the title is written behind "# " here. The value read back, 9.80665, shows that the
  // search reached the right line.
  ASSERT_EQ(run({fixture("hand.AT2"), "-o", output.string(), "--frag", "vem-y"}).status, 0);
  expect_values(read_back(output, "vem-y", 1), {9.80665});
  EXPECT_EQ(testing_util::read_file(output).rfind("# vem-yx-record from", 0), 0u);
}

TEST(RecordProgram, UnitsMustBeKnownAndAgree) {
  testing_util::ScopedTempDir dir;
  const std::string output = (dir.path() / "out.acc").string();
  const std::string text = fixture("two_column.txt");
  // Plain text states no unit, and guessing one would scale the whole record wrongly, so the run
  // is refused until --from-units is given.
  Result r = run({text, "-o", output});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.refusal, text +
                           ": the unit of the values is not stated; give it with --from-units "
                           "gal|g|m/s2");
  // For a file whose header states its unit, --from-units is a check and not an override: gal
  // contradicts the header and is refused, while g, below, agrees and is accepted.
  r = run({fixture("hand.AT2"), "-o", output, "--from-units", "gal"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.refusal, fixture("hand.AT2") +
                           ": its header gives the values in g, not gal as --from-units says");
  EXPECT_EQ(run({fixture("hand.AT2"), "-o", output, "--from-units", "g"}).status, 0);
  EXPECT_FALSE(fs::exists(dir.path() / "never.acc"));
}

TEST(RecordProgram, UnreadableInputIsOneLineWithFileAndLine) {
  testing_util::ScopedTempDir dir;
  const fs::path input = dir.path() / "bad.AT2";
  testing_util::write_file(input,
                           "PEER NGA STRONG MOTION DATABASE RECORD\nA, B, 090\n"
                           "ACCELERATION TIME SERIES IN UNITS OF G\nNPTS=    3, DT=   .0100 SEC\n"
                           " .1 .2 x\n");
  const Result r = run({input.string(), "-o", (dir.path() / "out.acc").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.refusal,
            input.string() + ", line 5: expected values (numbers), found \"x\" (PEER NGA AT2)");
  EXPECT_FALSE(fs::exists(dir.path() / "out.acc"));
}

TEST(RecordProgram, CommandLine) {
  EXPECT_EQ(run({"--help"}).status, 0);
  EXPECT_NE(run({"--help"}).out.find("--resample"), std::string::npos);
  EXPECT_EQ(run({fixture("hand.AT2")}).status, 64);  // no output named
  EXPECT_EQ(run({fixture("hand.AT2"), "-o", "x", "--units", "ft"}).status, 64);
  EXPECT_EQ(run({fixture("hand.AT2"), "-o", "x", "--frag", "TOOLONG"}).status, 64);
  // Refused although 0.01 is the very step of this record, so agreeing with the header does not
  // make --dt acceptable here.
  EXPECT_EQ(run({fixture("hand.AT2"), "-o", "x", "--dt", "0.01"}).status, 64);
  // The permitted range depends on the record's own step, so this usage error can only be found
  // after the input has been read. For 0.01 s the limits are 0.0001 s and 1 s, and 2 s is two
  // hundred times the step.
  const Result far = run({fixture("hand.AT2"), "-o", "x", "--resample", "2"});
  EXPECT_EQ(far.status, 64);
  EXPECT_EQ(far.refusal,
            "--resample 2: the new time step must lie within a "
            "hundredth and a hundred times the record's (0.01 s)");
}

TEST(RecordProgram, FilesThatCannotBeUsed) {
  testing_util::ScopedTempDir dir;
  const fs::path input = dir.path() / "in.AT2";
  // A copy is used because some cases below name the input as the output; a failing check would
  // otherwise overwrite the shared fixture.
  fs::copy_file(fixture("hand.AT2"), input);
  fs::create_directory(dir.path() / "folder");
  // The link has another name than the input but leads to the same file, so comparing the two
  // names as text would not notice the clash.
  fs::create_symlink(input, dir.path() / "link.acc");
  const std::string in = input.string();
  const std::string folder = (dir.path() / "folder").string();
  const std::string nowhere = (dir.path() / "none" / "out.acc").string();
  struct Case {
    std::string input, output;
    int status;
    std::string refusal;
  };
  const Case cases[] = {
      // A name that leads nowhere is a wrong input; a file the system will not read is a fault.
      {(dir.path() / "none.AT2").string(), "x.acc", common::kExitBadInput,
       (dir.path() / "none.AT2").string() + ": there is no such file"},
      {folder, "x.acc", common::kExitFileFault, folder + ": cannot be read as a file"},
      {in, nowhere, common::kExitFileFault, nowhere + ": cannot be written"},
      {in, folder, common::kExitFileFault, folder + ": cannot be written"},
      // The input, by its own name or through a link, is never replaced by the record.
      {in, in, common::kExitUsage, in + ": is the input; write the record elsewhere"},
      {in, (dir.path() / "link.acc").string(), common::kExitUsage,
       (dir.path() / "link.acc").string() + ": is the input; write the record elsewhere"},
  };
  // Taken before the cases run and compared after them, because a refusal with the right message
  // could still come after the input had been damaged.
  const std::string original = testing_util::read_file(input);
  for (const auto& c : cases) {
    const Result r = run({c.input, "-o", c.output});
    EXPECT_EQ(r.status, c.status) << c.refusal;
    EXPECT_EQ(r.refusal, c.refusal);
    // The summary must not appear for a run that wrote no record.
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(testing_util::read_file(input), original);
  // Some cases name x.acc without a directory, so it would land in the working directory of the
  // test and not in the temporary one.
  EXPECT_FALSE(fs::exists("x.acc"));
}

// The record file replaces what stands in its place: a link is not written through, and an
// older, longer record leaves nothing behind.
TEST(RecordProgram, TheOutputReplacesALinkAndAnOlderFile) {
  testing_util::ScopedTempDir dir;
  const fs::path fresh = dir.path() / "fresh.acc";
  // Serves as the reference for the two writes below. It can be compared byte for byte because the
  // record does not mention the name of the file it is written to.
  ASSERT_EQ(run({fixture("hand.AT2"), "-o", fresh.string()}).status, 0);
  const std::string record = testing_util::read_file(fresh);

  const fs::path elsewhere = dir.path() / "elsewhere.txt";
  testing_util::write_file(elsewhere, "not to be written through\n");
  const fs::path linked = dir.path() / "linked.acc";
  fs::create_symlink(elsewhere, linked);
  ASSERT_EQ(run({fixture("hand.AT2"), "-o", linked.string()}).status, 0);
  // Both halves matter: the name must now be a plain file with the record in it, and the file the
  // link led to must keep its text.
  EXPECT_FALSE(fs::is_symlink(linked));
  EXPECT_EQ(testing_util::read_file(linked), record);
  EXPECT_EQ(testing_util::read_file(elsewhere), "not to be written through\n");

  const fs::path older = dir.path() / "older.acc";
  // The old file is four times as long as the record, so writing over it without cutting it would
  // leave a tail of x characters for the comparison to find.
  testing_util::write_file(older, std::string(4 * record.size(), 'x'));
  ASSERT_EQ(run({fixture("hand.AT2"), "-o", older.string()}).status, 0);
  EXPECT_EQ(testing_util::read_file(older), record);
}

/// What the program itself ended with, run in `dir` with `environment` before it.
struct Ended {
  // Stays -1 when the command did not end by a normal exit, a value that no exit status (0 to 255)
  // can equal.
  int status = -1;
  std::string out;
  std::string err;
};

// The shell changes to dir first, so file names in args can be relative and appear in the messages
// just as typed. environment stands directly before the program's name and is not quoted: it can
// hold variable settings, or a command such as "timeout 10" that starts the program. The output
// goes to out.txt and err.txt in the same directory, which tests that list its contents must count
// in.
Ended run_binary(const fs::path& dir, const std::string& environment, const std::string& args) {
  const std::string command = "cd '" + dir.string() + "' && " + environment + " '" +
                              VEMYX_RECORD_BINARY + "' " + args + " > out.txt 2> err.txt";
  const int raw = std::system(command.c_str());
  Ended ended;
  if (WIFEXITED(raw)) ended.status = WEXITSTATUS(raw);
  ended.out = testing_util::read_file(dir / "out.txt");
  ended.err = testing_util::read_file(dir / "err.txt");
  return ended;
}

// The fault library, preloaded, makes the reads or writes of one file fail after `after` bytes.
std::string fault(const std::string& action, const std::string& file, int after) {
  // The settings apply to this one command only. AddressSanitizer ends a program whose first
  // library is not its own runtime, which preloading brings about, so that check is turned off.
  // The last expression is expanded by the shell: it adds a colon and the caller's own
  // ASAN_OPTIONS if there are any, and nothing if they are unset or empty.
  return "LD_PRELOAD='" FAULT_SHIM "' FAULT_SHIM_ACTION=" + action + " FAULT_SHIM_FILE=" + file +
         " FAULT_SHIM_AFTER=" + std::to_string(after) +
         " ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}";
}

// Covers what run() cannot reach: main turns a refusal into an exit status and one line on
// standard error that starts with the program's name.
TEST(RecordProgram, MainTellsEachEndByItsStatus) {
  testing_util::ScopedTempDir dir;
  fs::copy_file(fixture("hand.AT2"), dir.path() / "hand.AT2");

  Ended e = run_binary(dir.path(), "", "--version");
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.out, std::string("vem-yx-record ") + common::kVersion + "\n");
  e = run_binary(dir.path(), "", "--help");
  EXPECT_EQ(e.status, 0);
  EXPECT_TRUE(e.out.ends_with(
      "64 a wrong command line.\n\nFull description: docs/vem-yx-record.md in the vem-yx "
      "sources.\n"))
      << e.out;
  e = run_binary(dir.path(), "", "hand.AT2");
  EXPECT_EQ(e.status, common::kExitUsage);
  EXPECT_TRUE(e.err.starts_with("vem-yx-record: ")) << e.err;
  // Only a wrong command line points to the help; the missing input below ends in the bare
  // message.
  EXPECT_TRUE(e.err.ends_with("; see vem-yx-record --help\n")) << e.err;
  e = run_binary(dir.path(), "", "none.AT2 -o out.acc");
  EXPECT_EQ(e.status, common::kExitBadInput);
  EXPECT_EQ(e.err, "vem-yx-record: none.AT2: there is no such file\n");

  // A read fault is not the end of the file: nothing is made of the lines before it.
  e = run_binary(dir.path(), fault("eio", "hand.AT2", 100), "hand.AT2 -o out.acc");
  EXPECT_EQ(e.status, common::kExitFileFault);
  EXPECT_EQ(e.err, "vem-yx-record: hand.AT2: cannot be read\n");
  EXPECT_FALSE(fs::exists(dir.path() / "out.acc"));

  // A full disk leaves the older record as it was, and no part of the new one.
  testing_util::write_file(dir.path() / "out.acc", "older record\n");
  // The write fails after 64 bytes, when part of the new record has already been put out. The
  // older text must still be there whole.
  e = run_binary(dir.path(), fault("enospc", "out.acc", 64), "hand.AT2 -o out.acc");
  EXPECT_EQ(e.status, common::kExitFileFault);
  EXPECT_EQ(e.err, "vem-yx-record: out.acc: cannot be written\n");
  EXPECT_EQ(testing_util::read_file(dir.path() / "out.acc"), "older record\n");
  // Listing the directory shows whether a partly written temporary file stayed behind. The names
  // are sorted because a directory iterator gives them in no defined order.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"err.txt", "hand.AT2", "out.acc", "out.txt"}));

  // The same command without the fault succeeds, so the failure above came from the fault and not
  // from the files.
  e = run_binary(dir.path(), "", "hand.AT2 -o out.acc");
  EXPECT_EQ(e.status, common::kExitDone) << e.err;
  EXPECT_EQ(e.err, "");
}

/// A record of `n` values at 0.01 s: quiet, then a strong phase from `from` to `to`.
fs::path long_record(const fs::path& dir, std::size_t n, std::size_t from, std::size_t to,
                     std::vector<double>& values) {
  // Fills values with just what the file says, one number to a line. The file states no time step
  // and its unit only in a # line, so the callers pass --dt and --from-units.
  std::string text = "# synthetic, gal\n";
  values.clear();
  for (std::size_t i = 0; i < n; ++i) {
    // The strong phase includes `from` and excludes `to`; at 150 against 2 it holds nearly the
    // whole sum of squares, so the place a window must choose is clear.
    const double amplitude = i >= from && i < to ? 150.0 : 2.0;
    // The phase grows with i*i, so the wave has no fixed period and a cut-out part can be located
    // again by comparing values. Rounding to four decimals makes each number the same as its
    // printed text. Up to 150 these have at most seven digits, such as 149.9876, so the record
    // holds them without further rounding.
    const double v = std::round(1e4 * amplitude * std::sin(0.21 * i + 1e-4 * i * i)) / 1e4;
    values.push_back(v);
    char line[64];
    std::snprintf(line, sizeof line, "%.4f\n", v);
    text += line;
  }
  const fs::path path = dir / "long.txt";
  testing_util::write_file(path, text);
  return path;
}

TEST(RecordProgram, LongRecordRefusedUnlessToldHowToFit) {
  testing_util::ScopedTempDir dir;
  std::vector<double> values;
  const fs::path input = long_record(dir.path(), 11800, 5000, 7000, values);
  const std::string output = (dir.path() / "out.acc").string();
  const Result r = run({input.string(), "-o", output, "--dt", "0.005", "--from-units", "gal"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.refusal, input.string() +
                           ": 11800 values are more than a record holds (8192); add --window (8192 "
                           "values around the strong motion), --resample DT, or both; "
                           "--max-values N (up to 1048576) writes it whole for the companions");
  // The limit in the message must follow --max-values, both in the count and in what --window
  // would keep: 10000 and not 8192.
  const Result bounded = run({input.string(), "-o", output, "--dt", "0.005", "--from-units", "gal",
                              "--max-values", "10000"});
  EXPECT_EQ(bounded.status, 2);
  EXPECT_NE(bounded.refusal.find(": 11800 values are more than a record holds (10000); add "
                                 "--window (10000 values"),
            std::string::npos)
      << bounded.refusal;
  // Doubling the step halves the record: 11800 values at 0.005 s span 58.995 s, which holds 5900
  // values at 0.01 s. That is below 8192, so no window is needed. The new Nyquist frequency is 1 /
  // (2 * 0.01) = 50 Hz, and the low-pass must end there, or higher frequencies would fold back
  // into the record.
  const Result resampled = run(
      {input.string(), "-o", output, "--dt", "0.005", "--from-units", "gal", "--resample", "0.01"});
  EXPECT_EQ(resampled.status, 0) << resampled.refusal;
  EXPECT_EQ(resampled.out.rfind("plain text: 11800 points in, 5900 out, dt 0.01 s", 0), 0u)
      << resampled.out;
  const std::string written = testing_util::read_file(output);
  EXPECT_NE(written.find("; resampled to 0.01 s after a cosine low-pass 40-50 Hz (new Nyquist "
                         "frequency)"),
            std::string::npos);
}

TEST(RecordProgram, WindowKeepsThePeakAndStatesTheAriasShare) {
  testing_util::ScopedTempDir dir;
  std::vector<double> values;
  const fs::path input = long_record(dir.path(), 20000, 12000, 15000, values);
  const fs::path output = dir.path() / "out.acc";
  const Result r = run({input.string(), "-o", output.string(), "--dt", "0.01", "--from-units",
                        "gal", "--window", "--frag", "W"});
  ASSERT_EQ(r.status, 0) << r.refusal;
  // --window must leave exactly 8192 values; the strong phase has only 3000, so it fits with quiet
  // parts around it.
  const std::vector<double> kept = read_back(output, "W", 8192);

  // Where the kept values sit in the input, and their share of the sum of squares there.
  std::size_t first = 0;
  // Looks for the start of the window by comparing the first, second and last kept values with the
  // input. Without a match the loop ends when the window no longer fits, at first = 11809, and the
  // assertion after it fails. The tolerance can be as small as 1e-9 because the numbers pass
  // through the record unrounded.
  while (first + 8192 <= values.size() && !(std::fabs(values[first] - kept[0]) < 1e-9 &&
                                            std::fabs(values[first + 1] - kept[1]) < 1e-9 &&
                                            std::fabs(values[first + 8191] - kept[8191]) < 1e-9))
    ++first;
  ASSERT_LE(first + 8192, values.size());
  double all = 0.0, inside = 0.0;
  std::size_t peak = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Arias intensity is proportional to the integral of the squared acceleration. With one
    // constant step the factors cancel, so the share kept is a plain ratio of sums of squares.
    all += values[i] * values[i];
    if (i >= first && i < first + 8192) inside += values[i] * values[i];
    if (std::fabs(values[i]) > std::fabs(values[peak])) peak = i;
  }
  EXPECT_GE(peak, first);
  EXPECT_LT(peak, first + 8192);
  char share[32];
  // Printed with two decimals as the program does, so the texts can be compared directly; here the
  // share is about 99.9 %. The same text must appear in the title and in the summary.
  std::snprintf(share, sizeof share, "%.2f %%", 100.0 * inside / all);
  const std::string title = testing_util::read_file(output).substr(0, 400);
  EXPECT_NE(title.find(std::string("keeps ") + share + " of the Arias intensity and the peak"),
            std::string::npos)
      << title;
  EXPECT_NE(r.out.find(std::string(", ") + share + " kept"), std::string::npos) << r.out;
  char window[64];
  // The times count from the start of the input, and the second is that of the last value kept, so
  // it uses first + 8191 and not first + 8192.
  std::snprintf(window, sizeof window, "; window %.3f-%.3f s (8192 values", first * 0.01,
                (first + 8191) * 0.01);
  EXPECT_NE(title.find(window), std::string::npos) << title;
}

TEST(RecordProgram, ConvertedRecordRunsThroughVemYx) {
  testing_util::ScopedTempDir dir;
  std::vector<double> values;
  const fs::path input = long_record(dir.path(), 12000, 6000, 8000, values);
  const Result r =
      run({input.string(), "-o", (dir.path() / "long.acc").string(), "--dt", "0.01", "--from-units",
           "gal", "--window", "--baseline", "--taper", "1", "--idt-lines"});
  ASSERT_EQ(r.status, 0) << r.refusal;
  // The first line of the output is the summary; what follows is meant to be pasted into the run's
  // input file, and is used below exactly as printed.
  const std::string pasted = r.out.substr(r.out.find('\n') + 1);
  EXPECT_EQ(pasted,
            "/dainf/\n     ndat\n  8192\n/tcinf/\n     tint[sec.]      tskp[sec.]\n  0.01  0.0\n"
            "/file_frag/\n     ifrag\n  1\n     data filename[in 15 letters including symbols]\n"
            "               long.acc\n     frag name[in 5 letters including symbols]\n"
            "               ACC\n");
  // The pasted lines supply the record's length, step, file and frag name; the other sections are
  // the least that makes a run. The moduli follow from density times squared shear-wave velocity:
  // 1.70 * 120^2 = 24480 and 2.10 * 650^2 = 887250.
  testing_util::write_file(
      dir.path() / "vem-yx.idt",
      "/const/\n     graacc          budwat          refhed\n"
      "  980.0  1.0  1.0\n" +
          pasted +
          "/niinf/\n     gamma           beta\n  0.5  0.25\n"
          "/flinf/\n     ifinp\n  0\n     band[Hz]        lowcut[Hz]      "
          "highcut[Hz]\n  0.4  0.1  20.0\n"
          "/lyinf/\n   nlay\n  2\n   No.   thickl[m]   rho[t/m3]   gmod[kN/m2]   hh\n"
          "  1  4.0  1.70  24480.0  0.05\n  2  0.0  2.10  887250.0  0.02\n");
  std::ostringstream console;
  EXPECT_EQ(run::execute(dir.path(), console), 0) << console.str();
  // This is all that a completed run prints, so a further message on the console would fail the
  // test even with status 0.
  EXPECT_EQ(console.str(), "7777\n");
}

// --max-values writes a longer record whole, for the companions: its lines name an ndat they
// take, and their loader reads every value.
TEST(RecordProgram, MaxValuesWritesALongRecordWholeForTheCompanions) {
  testing_util::ScopedTempDir dir;
  std::vector<double> values;
  const fs::path input = long_record(dir.path(), 41200, 20000, 24000, values);
  const Result r = run({input.string(), "-o", (dir.path() / "long.acc").string(), "--dt", "0.01",
                        "--from-units", "gal", "--max-values", "1048576", "--idt-lines"});
  ASSERT_EQ(r.status, 0) << r.refusal;
  EXPECT_EQ(r.out.rfind("plain text: 41200 points in, 41200 out, dt 0.01 s", 0), 0u) << r.out;
  // Since nothing was cut, the record must not speak of a window.
  EXPECT_EQ(testing_util::read_file(dir.path() / "long.acc").find("window"), std::string::npos);
  // The run succeeds and still gives this notice on standard error, because vem-yx itself cannot
  // take a record of this length.
  EXPECT_NE(r.err.find("41200 values are more than vem-yx takes (8192)"), std::string::npos)
      << r.err;
  const std::string pasted = r.out.substr(r.out.find('\n') + 1);
  // The ndat offered is not the number of values but the next power of two: 41200 lies between
  // 32768 and 65536. The loader fills the difference with zeros, which the checks below rely on.
  EXPECT_EQ(pasted.rfind("/dainf/\n     ndat\n  65536\n", 0), 0u) << pasted;
  // The heading lines are cut down to "h" here, while the pasted part keeps its full headings; the
  // loader accepts both.
  testing_util::write_file(
      dir.path() / "vem-yx.idt",
      "/const/\n h\n  980.0  1.0  1.0\n" + pasted +
          "/niinf/\n h\n  0.5  0.25\n/flinf/\n h\n  0\n h\n  0.0  0.1  20.0\n"
          "/lyinf/\n h\n  2\n h\n  1  4.0  1.70  24480.0  0.05\n  2  0.0  2.10  887250.0  0.02\n");
  const run::LoadedRun loaded = run::load_run(dir.path());
  ASSERT_EQ(loaded.record.size(), 65536u);
  std::vector<double> read(loaded.record.begin(), loaded.record.begin() + 41200);
  expect_values(read, values);
  // Index 41200 is the first place after the last real value, so a zero there shows that the
  // padding starts at the right point.
  EXPECT_EQ(loaded.record[41200], 0.0);

  // Within --max-values and above 8192, --window cuts to --max-values.
  const Result cut = run({input.string(), "-o", (dir.path() / "cut.acc").string(), "--dt", "0.01",
                          "--from-units", "gal", "--max-values", "16384", "--window"});
  ASSERT_EQ(cut.status, 0) << cut.refusal;
  EXPECT_EQ(cut.out.rfind("plain text: 41200 points in, 16384 out", 0), 0u) << cut.out;
}

// Values are checked before any work: a number that is none, or is out of range, is refused
// by the option's name, with at most 40 characters of what was given.
TEST(RecordProgram, EveryNumericOptionRefusesWhatIsNoNumberInItsRange) {
  const std::string in = fixture("hand.AT2");
  struct Case {
    std::vector<std::string> args;
    std::string refusal;
  };
  // Zero is a valid taper but not a valid time step, hence two wordings: "--taper 0" passes this
  // rule and "--resample 0" does not.
  const std::string seconds_from_0 = "takes a number of seconds from 0 up, not ";
  const std::string seconds_above_0 = "takes a number of seconds above 0, not ";
  // The cases sit at the edges: 8191 and 1048577 are one outside the range, and "1e4" is a number
  // but not in whole-number form. A 1 with 400 zeros is beyond what a double can hold. Its message
  // quotes the 1 and 39 zeros, 40 characters, then three dots.
  const Case cases[] = {
      {{"--taper", "nan"}, "--taper: " + seconds_from_0 + "\"nan\""},
      {{"--taper", "inf"}, "--taper: " + seconds_from_0 + "\"inf\""},
      {{"--taper", "-1"}, "--taper: " + seconds_from_0 + "\"-1\""},
      {{"--resample", "nan"}, "--resample: " + seconds_above_0 + "\"nan\""},
      {{"--resample", "0"}, "--resample: " + seconds_above_0 + "\"0\""},
      {{"--dt", "-inf"}, "--dt: " + seconds_above_0 + "\"-inf\""},
      {{"--dt", "0.01x"}, "--dt: " + seconds_above_0 + "\"0.01x\""},
      {{"--dt", "1" + std::string(400, '0')},
       "--dt: " + seconds_above_0 + "\"1" + std::string(39, '0') + "...\""},
      {{"--max-values", "8191"},
       "--max-values: takes a whole number from 8192 to 1048576, not \"8191\""},
      {{"--max-values", "1048577"},
       "--max-values: takes a whole number from 8192 to 1048576, not \"1048577\""},
      {{"--max-values", "1e4"},
       "--max-values: takes a whole number from 8192 to 1048576, not \"1e4\""},
      {{"--frag", std::string(300, 'F')},
       "--frag \"" + std::string(40, 'F') +
           "...\": a frag "
           "name has 1 to 5 characters and no blanks"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{in, "-o", "x.acc"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = run(args);
    EXPECT_EQ(r.status, common::kExitUsage) << c.refusal;
    // Only the start is compared, so a refusal may add a hint after the part given in the table.
    EXPECT_TRUE(r.refusal.starts_with(c.refusal)) << r.refusal;
  }
  // Given directly, the options are checked as the command line checks them.
  record::Options options;
  options.input = in;
  options.output = "x.acc";
  // Every ordered comparison with NaN is false, so a test such as taper < 0 would let it through;
  // the check has to be put so that NaN fails it. Here there is no command-line text to quote, so
  // the message shows the value itself.
  options.taper = std::nan("");
  try {
    record::analyse(options);
    // If analyse returned normally, the checks in the handler would not run and the test would
    // pass without having tested them.
    ADD_FAILURE() << "--taper nan taken";
  } catch (const common::Refusal& refusal) {
    EXPECT_EQ(refusal.status, common::kExitUsage);
    EXPECT_EQ(std::string(refusal.what()), "--taper nan: takes a number of seconds from 0 up");
  }
  EXPECT_FALSE(fs::exists("x.acc"));
}

// An input's size, lines and values are bounded before they cost memory, and its text is
// quoted shortly and escaped.
TEST(RecordProgram, InputsBeyondARecordsBoundsAreRefusedAndNeverEchoed) {
  testing_util::ScopedTempDir dir;
  const std::string peer_head =
      "PEER NGA STRONG MOTION DATABASE RECORD\nA, B, 090\n"
      "ACCELERATION TIME SERIES IN UNITS OF G\nNPTS=    3, DT=   .0100 SEC\n";
  // Writes the file and returns its path, so a case can create its input in place; the files exist
  // as soon as the table has been built.
  const auto file = [&](const std::string& name, const std::string& text) {
    testing_util::write_file(dir.path() / name, text);
    return (dir.path() / name).string();
  };
  const std::string sparse = (dir.path() / "sparse.txt").string();
  testing_util::write_file(sparse, "");
  // The length is raised without writing data, so on a file system with sparse files this costs
  // next to no disk space. The 1 GiB is over the limit of 512 MiB, and the refusal must rest on
  // the file's size, not on reading it.
  fs::resize_file(sparse, std::uintmax_t{1} << 30);  // a gigabyte of zero bytes, no line end
  // Begins with the escape sequence that clears a terminal, so the raw text in a message would act
  // on the user's screen. The 300 letters after it make the text long enough to be shortened.
  const std::string garbage = "\x1b[2J" + std::string(300, 'y');
  struct Case {
    std::string input;
    std::vector<std::string> options;
    std::string refusal;
  };
  const Case cases[] = {
      {sparse, {}, sparse + ": is larger than a record file may be (512 MiB)"},
      {file("long.AT2", peer_head + std::string(record::kMaxInputLineLength + 1, '1') + "\n"),
       {},
       (dir.path() / "long.AT2").string() + ", line 5: is longer than 1048576 characters"},
      {file("zeros.txt", std::string(record::kMaxInputLineLength + 1, '\0')),
       {},
       (dir.path() / "zeros.txt").string() + ", line 1: is longer than 1048576 characters"},
      {file("escape.AT2", peer_head + " .1 .2 " + garbage + "\n"),
       {},
       (dir.path() / "escape.AT2").string() + ", line 5: expected values (numbers), found " +
           common::quoted(garbage) + " (PEER NGA AT2)"},
      // A first line "NPTS DT" is the line at fault, not the next line nor the last.
      {file("npts.txt", "3 0.01\n0.5\n0.25\n0.125\n"),
       {"--dt", "0.01", "--from-units", "g"},
       (dir.path() / "npts.txt").string() +
           ", line 1: expected one value, as on the line after it (a heading line such as "
           "\"NPTS DT\" starts with #) (plain text)"},
      {file("npts2.txt", "# times, g\n3 0.01\n0 0.5\n0.01 0.25\n0.02 0.125\n"),
       {"--from-units", "g"},
       (dir.path() / "npts2.txt").string() +
           ", line 2: expected times that increase (a heading line such as \"NPTS DT\" starts "
           "with #) (plain text)"},
      {file("back.txt", "0 0.5\n0.01 0.25\n0.005 0.125\n0.03 0\n"),
       {"--from-units", "g"},
       (dir.path() / "back.txt").string() + ", line 3: expected times that increase (plain text)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{c.input, "-o", (dir.path() / "out.acc").string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = run(args);
    EXPECT_EQ(r.status, common::kExitBadInput) << c.refusal;
    EXPECT_EQ(r.refusal, c.refusal);
  }
  EXPECT_FALSE(fs::exists(dir.path() / "out.acc"));
}

// The length of a resampled record is known before it is made: one beyond the bound is
// refused at once, not after claiming the memory.
TEST(RecordProgram, ResamplingBeyondTheBoundIsRefusedBeforeItIsMade) {
  testing_util::ScopedTempDir dir;
  std::string text = "# 200000 values, gal\n";
  // The input itself is within bounds; only the shorter step makes it too long.
  for (int i = 0; i < 200000; ++i) text += i % 2 ? "1\n" : "-1\n";
  testing_util::write_file(dir.path() / "long.txt", text);
  // From 0.01 s to 0.0001 s each of the 199999 intervals becomes 100, which gives 199999 * 100 + 1
  // = 19999901 values, above 16777216. --window does not help, although it would cut the result to
  // 8192 values: the resampled record would have to be made first.
  const Result r = run({(dir.path() / "long.txt").string(), "-o", (dir.path() / "out.acc").string(),
                        "--dt", "0.01", "--from-units", "gal", "--resample", "0.0001", "--window"});
  EXPECT_EQ(r.status, common::kExitBadInput);
  EXPECT_EQ(r.refusal,
            "--resample 0.0001: the record would hold 19999901 values, more than 16777216; "
            "choose a longer time step");
}

// A pipe in place of the input or the output would hold the program up for ever: both are
// refused at once with the file status.
TEST(RecordProgram, APipeInPlaceOfTheInputOrTheOutputIsRefusedAtOnce) {
  testing_util::ScopedTempDir dir;
  fs::copy_file(fixture("hand.AT2"), dir.path() / "hand.AT2");
  // Nothing opens the other end of this pipe, and opening it in the ordinary way would wait for a
  // partner.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  // timeout ends the program after ten seconds with a status of its own, so a program that hangs
  // fails the comparison instead of stopping the whole test run.
  Ended e = run_binary(dir.path(), "timeout 10", "pipe -o out.acc");
  EXPECT_EQ(e.status, common::kExitFileFault);
  EXPECT_EQ(e.err, "vem-yx-record: pipe: cannot be read as a file\n");
  e = run_binary(dir.path(), "timeout 10", "hand.AT2 -o pipe");
  EXPECT_EQ(e.status, common::kExitFileFault);
  EXPECT_EQ(e.err, "vem-yx-record: pipe: cannot be written\n");
  EXPECT_FALSE(fs::exists(dir.path() / "out.acc"));
  // A character device is written directly.
  e = run_binary(dir.path(), "timeout 10", "hand.AT2 -o /dev/null");
  EXPECT_EQ(e.status, common::kExitDone) << e.err;
}

}  // namespace
