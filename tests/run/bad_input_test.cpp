// Whole runs on input written by hand, by other programs and on other systems: each ends with
// the whole job done and "7777", or with one console line and its exit status, and touches only
// the run files its stop allows.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_files.h"
#include "run/run_driver.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::ScopedTempDir;
using testing_util::write_file;

// A small run that does the whole job: 4 record values (N = 4), two layers.
const std::vector<std::string> kInputLines = {
    "Bad input case",                                       // 1
    "/const/",                                              // 2
    "     graacc          budwat          refhed",          // 3
    "  9.8  1.0  1.0",                                      // 4
    "/dainf/",                                              // 5
    "     ndat",                                            // 6
    "  16",                                                 // 7
    "/tcinf/",                                              // 8
    "     tint[sec.]      tskp[sec.]",                      // 9
    "  0.01  0.0",                                          // 10
    "/niinf/",                                              // 11
    "     gamma           beta",                            // 12
    "  0.5  0.25",                                          // 13
    "/flinf/",                                              // 14
    "     ifinp",                                           // 15
    "  0",                                                  // 16
    "     band[Hz]        lowcut[Hz]      highcut[Hz]",     // 17
    "  0.0  0.0  100.0",                                    // 18
    "/file_frag/",                                          // 19
    "     ifrag",                                           // 20
    "  1",                                                  // 21
    "     data filename[in 15 letters including symbols]",  // 22
    "               record.acc",                            // 23
    "     frag name[in 5 letters including symbols]",       // 24
    "               NS",                                    // 25
    "/lyinf/",                                              // 26
    "   nlay",                                              // 27
    "  2",                                                  // 28
    "   No.   thickl   rho   gmod   hh",                    // 29
    "  1  10.0  1.8  72000.0  0.05",                        // 30
    "  2  0.0  2.0  320000.0  0.0",                         // 31
};
// A title, a line that starts with the frag name, then one value per line to the end of the file.
// The four values give the N = 4 that the window limits in the last test rest on.
const std::string kRecord =
    "record of the bad input case\nNS   north-south\n 1.0\n-0.5\n 0.25\n 0.0\n";

// Joins the first `count` lines, each closed by `end`, the last one too. A count past the end
// gives the whole input. The numbers beside kInputLines are therefore the counts to pass:
// first_lines(4) ends with the /const/ values.
std::string first_lines(std::size_t count, const char* end = "\n") {
  std::string text;
  for (std::size_t i = 0; i < count && i < kInputLines.size(); ++i) text += kInputLines[i] + end;
  return text;
}

// Built when the program starts, from kInputLines, so it must stay below that list: constants in
// one file are initialised in the order they are written.
const std::string kInput = first_lines(kInputLines.size());

// `text` with the first occurrence of `from` replaced by `to`.
std::string edit(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  // Without this throw, a pattern that no longer matches would leave the text unedited and the
  // case would test the good input under a misleading name.
  if (at == std::string::npos) throw std::invalid_argument("no '" + from + "' to edit");
  return text.replace(at, from.size(), to);
}

// Only the first match changes, so a pattern may run over a line end to pin the value it means: "
// 2\n   No." is the nlay line, recognised by the header that follows it.
std::string input_with(const std::string& from, const std::string& to) {
  return edit(kInput, from, to);
}

std::string record_with(const std::string& from, const std::string& to) {
  return edit(kRecord, from, to);
}

// kFolder puts a directory under the record's name, so the path exists but cannot be read as a
// file.
enum class RecordFile { kWritten, kMissing, kFolder };

// One run: the files it starts from and everything it must leave behind. The console text is
// compared whole, closing code and line ends included.
struct Case {
  std::string name;
  std::string input;  // the input data file; kNoInput leaves it missing
  std::string record;
  std::string console;
  // The cases use 0 for a finished job, 2 for values that cannot be read or break a limit, 3 for a
  // record file that is refused or gives no data, and 4 for a spectral window stop.
  int status;
  // Letters follow the order of kOutputFiles, so "ES" can match and "SE" cannot. Empty means that
  // all three files kept their older contents.
  std::string changed;  // the run files that change: E echo, S spectrum, R response
  // For kMissing and kFolder the `record` text is never written, so those cases can pass any text
  // there.
  RecordFile record_file = RecordFile::kWritten;
};

// An empty string cannot mark the missing file, because an empty input file is a case of its own.
// The leading control byte keeps the marker apart from the inputs used here.
const std::string kNoInput = "\x01no input";

// The output run files start as an older run left them; a file that receives nothing keeps it.
const char* const kOutputFiles[] = {"vem-yx.odt", "Acci-yx.frd", "Ampo-yx.frd"};
// Parallel to kOutputFiles: the same index gives the file and its letter, so both lists must
// change together.
const char kFileLetters[] = {'E', 'S', 'R'};
const std::string kOlder = "older run\n";

// What a run left behind, in the form that Case states its expectations.
struct Outcome {
  int status;
  std::string console;
  std::string changed;
};

// Fills a new directory, runs the job there and reports what changed. The output files are seeded
// before the run, so a file that was only emptied also counts as changed.
Outcome run_case(const Case& c) {
  ScopedTempDir dir;
  if (c.input != kNoInput) write_file(dir.path() / "vem-yx.idt", c.input);
  if (c.record_file == RecordFile::kWritten) write_file(dir.path() / "record.acc", c.record);
  if (c.record_file == RecordFile::kFolder) fs::create_directory(dir.path() / "record.acc");
  for (const char* file : kOutputFiles) write_file(dir.path() / file, kOlder);
  std::ostringstream console;
  // The values in braces are evaluated from left to right, so the run has finished before its
  // console text is taken. Passed as plain function arguments, the two would have no such order.
  Outcome outcome{run::execute(dir.path(), console), console.str(), ""};
  for (int i = 0; i < 3; ++i)
    if (read_file(dir.path() / kOutputFiles[i]) != kOlder) outcome.changed += kFileLetters[i];
  // The run must leave its input byte for byte as it was, whatever the outcome. A missing input
  // has nothing to compare.
  if (c.input != kNoInput) {
    EXPECT_EQ(read_file(dir.path() / "vem-yx.idt"), c.input);
  }
  if (c.record_file == RecordFile::kWritten) {
    EXPECT_EQ(read_file(dir.path() / "record.acc"), c.record);
  }
  return outcome;
}

// The checks do not stop at a failure, so one bad case still lets the others run; the trace puts
// the case's name on each message.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run_case(c);
    EXPECT_EQ(outcome.console, c.console);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.changed, c.changed);
  }
}

// Takes the section name as the run prints it, which is not always the key in the file: the
// section with the key /lyinf/ is reported as /layinf/.
std::string values_of(const std::string& section) {
  return " / Cannot read the values of " + section + " in IDT-file /\n9999\n";
}

// The same line serves whichever section is absent, so it does not tell which one. The changed
// files narrow it down: no echo means that the run stopped at /const/ or before it.
const std::string kNoSection = " / There are not some frags in IDT-file /\n9999\n";
// kNoData and kReadError print the same first line. The closing code tells them apart, 5555
// against 9999, and so does the status, 3 against 2.
const std::string kNoData = "** Frag do not exit or Data do not exit **\n5555\n";
const std::string kReadError = "** Frag do not exit or Data do not exit **\n9999\n";

// The input data file cut after each of its lines: the section the cut falls in names the
// stop, and the echo holds the sections read before it.
TEST(BadInput, InputDataFileCutAfterEachLine) {
  const std::string file_name =
      " / Cannot read the record file name of /file_frag/ in IDT-file /\n9999\n";
  const std::string frag_name = " / Cannot read the frag name of /file_frag/ in IDT-file /\n9999\n";
  // `lines` is how many lines are kept. A cut right after a complete section leaves the next key
  // missing, which gives kNoSection; a cut inside a section gives that section's own message.
  const struct {
    std::size_t lines;
    std::string console;
  } cuts[] = {
      {0, kNoSection},  // empty
      {1, kNoSection},
      {2, values_of("/const/")},  // no header line
      {3, values_of("/const/")},  // no values
      {4, kNoSection},
      {5, values_of("/dainf/")},
      {6, values_of("/dainf/")},
      {7, kNoSection},
      {8, values_of("/tcinf/")},
      {9, values_of("/tcinf/")},
      {10, kNoSection},
      {11, values_of("/niinf/")},
      {12, values_of("/niinf/")},
      {13, kNoSection},
      {14, values_of("/flinf/")},
      {15, values_of("/flinf/")},
      {16, values_of("/flinf/")},  // no second header line
      {17, values_of("/flinf/")},
      {18, kNoSection},
      {19, values_of("/file_frag/")},
      {20, values_of("/file_frag/")},
      {21, file_name},  // no header line before the name
      {22, file_name},
      {23, frag_name},
      {24, frag_name},
      {25, kNoSection},  // the frag name is the end of the file
      {26, values_of("/layinf/")},
      {27, values_of("/layinf/")},
      {28, values_of("/layinf/")},  // no header line before the layer lines
      {29, " / Cannot read layer line 1 of /layinf/ in IDT-file /\n9999\n"},
      {30, " / Cannot read layer line 2 of /layinf/ in IDT-file /\n9999\n"},
      {31, "7777\n"},
  };
  std::vector<Case> cases;
  for (const auto& cut : cuts) {
    const std::string changed = cut.lines == 31 ? "ESR" : cut.lines >= 4 ? "E" : "";
    cases.push_back({"cut after line " + std::to_string(cut.lines), first_lines(cut.lines), kRecord,
                     cut.console, cut.lines == 31 ? 0 : 2, changed});
  }
  // Cut inside a line: a group of values that the end of the file leaves short.
  cases.push_back({"cut inside the /const/ values", first_lines(3) + "  9.8  1.", kRecord,
                   values_of("/const/"), 2, ""});
  // Dropping the last line end leaves the final layer value closed by the end of the file, and it
  // still counts as read. The case before it differs: "  9.8  1." holds two of the three values,
  // so the group is short.
  cases.push_back({"no line end after the last layer", kInput.substr(0, kInput.size() - 1), kRecord,
                   "7777\n", 0, "ESR"});
  expect_cases(cases);
}

// The echo shows how far each run came. Faults in /const/ or before it leave all files alone,
// later ones change "E", and none of these runs reaches the spectrum or response file.
TEST(BadInput, RefusedInputDataFiles) {
  const std::string layinf = " of /layinf/ in IDT-file /\n9999\n";
  // The literal is split after \x7f because a hex escape takes every hex digit that follows, and
  // the E of ELF is one. The bytes do contain /const/, but not at the start of a line, and the run
  // must still report no section.
  const char bytes[] =
      "\x7f"
      "ELF\x02\x01\x01\x00\x00\xff\xfe/const/\x00\r\n\x80\x81";
  // The length is given because the bytes include zeros, at which a plain C string would end; the
  // 1 taken off is the literal's own terminator.
  const std::string binary(bytes, sizeof bytes - 1);
  // Some values are chosen to slip past a careless check. 4294967312 is 2^32 + 16, which cut to 32
  // bits would be the valid 16. For vel, gmod and rho are each positive and finite, but 4.9e-324 /
  // 2.0 rounds to 0 and 1e300 / 1e-300 overflows. Naming layer 1 twice leaves layer 2 without
  // values, so its rho is what gets reported.
  expect_cases({
      {"missing input data file", kNoInput, kRecord, kNoSection, 2, ""},
      {"binary input data file", binary, kRecord, kNoSection, 2, ""},
      {"CR line ends alone", first_lines(kInputLines.size(), "\r"), kRecord, kNoSection, 2, ""},
      {"key in capitals", input_with("/const/", "/CONST/"), kRecord, kNoSection, 2, ""},
      {"layer key as echoed", input_with("/lyinf/", "/layinf/"), kRecord, kNoSection, 2, "E"},
      {"missing header line", input_with("     graacc          budwat          refhed\n", ""),
       kRecord, values_of("/const/"), 2, ""},
      {"letters in a number", input_with("  16\n", "  16x\n"), kRecord, values_of("/dainf/"), 2,
       "E"},
      {"letters for a number", input_with("  0.5  0.25", "  0.5  beta"), kRecord,
       values_of("/niinf/"), 2, "E"},
      {"real for the integer ndat", input_with("  16\n", "  16.0\n"), kRecord, values_of("/dainf/"),
       2, "E"},
      {"real for the integer ifinp", input_with("  0\n", "  1.\n"), kRecord, values_of("/flinf/"),
       2, "E"},
      {"real for the integer ifrag", input_with("  1\n     data", "  1.5\n     data"), kRecord,
       values_of("/file_frag/"), 2, "E"},
      {"real for the integer nlay", input_with("  2\n   No.", "  2e0\n   No."), kRecord,
       values_of("/layinf/"), 2, "E"},
      {"real for a layer number", input_with("  1  10.0", "  1.0  10.0"), kRecord,
       " / Cannot read layer line 1" + layinf, 2, "E"},
      {"real that overflows", input_with("  9.8  1.0  1.0", "  9.8  1e400  1.0"), kRecord,
       values_of("/const/"), 2, ""},
      {"NaN", input_with("  0.01  0.0", "  NaN  0.0"), kRecord, values_of("/tcinf/"), 2, "E"},
      {"Infinity", input_with("  0.0  0.0  100.0", "  0.0  0.0  Infinity"), kRecord,
       values_of("/flinf/"), 2, "E"},
      {"negative overflow", input_with("  0.5  0.25", "  -1.0D+999  0.25"), kRecord,
       values_of("/niinf/"), 2, "E"},
      {"non-finite layer value", input_with("  0.05\n", "  inf\n"), kRecord,
       " / Cannot read layer line 1" + layinf, 2, "E"},
      {"integer beyond 32 bits", input_with("  16\n", "  4294967312\n"), kRecord,
       values_of("/dainf/"), 2, "E"},
      {"integer just beyond 32 bits", input_with("  2\n   No.", "  2147483648\n   No."), kRecord,
       values_of("/layinf/"), 2, "E"},
      {"nlay above 20", input_with("  2\n   No.", "  21\n   No."), kRecord,
       " / nlay = 21 of /layinf/ is above 20 in IDT-file /\n9999\n", 2, "E"},
      {"nlay of the largest integer", input_with("  2\n   No.", "  2147483647\n   No."), kRecord,
       " / nlay = 2147483647 of /layinf/ is above 20 in IDT-file /\n9999\n", 2, "E"},
      {"nlay 1", input_with("  2\n   No.", "  1\n   No."), kRecord,
       " / nlay = 1 of /layinf/ is below 2 in IDT-file /\n9999\n", 2, "E"},
      {"nlay 0", input_with("  2\n   No.", "  0\n   No."), kRecord,
       " / nlay = 0 of /layinf/ is below 2 in IDT-file /\n9999\n", 2, "E"},
      {"nlay negative", input_with("  2\n   No.", "  -3\n   No."), kRecord,
       " / nlay = -3 of /layinf/ is below 2 in IDT-file /\n9999\n", 2, "E"},
      {"layer number 0", input_with("  1  10.0", "  0  10.0"), kRecord,
       " / Layer number 0 of /layinf/ is outside 1..20 in IDT-file /\n9999\n", 2, "E"},
      {"layer number 21", input_with("  2  0.0", "  21  0.0"), kRecord,
       " / Layer number 21 of /layinf/ is outside 1..20 in IDT-file /\n9999\n", 2, "E"},
      {"layer number negative", input_with("  2  0.0", "  -2  0.0"), kRecord,
       " / Layer number -2 of /layinf/ is outside 1..20 in IDT-file /\n9999\n", 2, "E"},
      {"rho zero", input_with("  1.8  72000.0", "  0.0  72000.0"), kRecord,
       " / rho of layer 1 of /layinf/ is not positive in IDT-file /\n9999\n", 2, "E"},
      {"rho negative", input_with("  2.0  320000.0", "  -2.0  320000.0"), kRecord,
       " / rho of layer 2 of /layinf/ is not positive in IDT-file /\n9999\n", 2, "E"},
      {"gmod zero", input_with("  72000.0", "  0"), kRecord,
       " / gmod of layer 1 of /layinf/ is not positive in IDT-file /\n9999\n", 2, "E"},
      {"gmod negative", input_with("  320000.0", "  -320000.0"), kRecord,
       " / gmod of layer 2 of /layinf/ is not positive in IDT-file /\n9999\n", 2, "E"},
      {"vel underflows", input_with("  320000.0", "  4.9e-324"), kRecord,
       " / vel of layer 2 of /layinf/ is out of range in IDT-file /\n9999\n", 2, "E"},
      {"vel overflows", input_with("  2.0  320000.0", "  1e-300  1e300"), kRecord,
       " / vel of layer 2 of /layinf/ is out of range in IDT-file /\n9999\n", 2, "E"},
      {"layer never named", input_with("  2  0.0", "  1  0.0"), kRecord,
       " / rho of layer 2 of /layinf/ is not positive in IDT-file /\n9999\n", 2, "E"},
      {"tint zero", input_with("  0.01  0.0", "  0.0  0.0"), kRecord,
       " / tint of /tcinf/ is not positive in IDT-file /\n9999\n", 2, "E"},
      {"tint negative", input_with("  0.01  0.0", "  -0.01  0.0"), kRecord,
       " / tint of /tcinf/ is not positive in IDT-file /\n9999\n", 2, "E"},
      {"ndat 1", input_with("  16\n", "  1\n"), kRecord,
       " / ndat = 1 of /dainf/ is outside 2..10000 in IDT-file /\n9999\n", 2, "E"},
      {"ndat 10001", input_with("  16\n", "  10001\n"), kRecord,
       " / ndat = 10001 of /dainf/ is outside 2..10000 in IDT-file /\n9999\n", 2, "E"},
      {"ndat not a power of two without a record",
       edit(input_with("  16\n", "  100\n"), "  1\n     data", "  -1\n     data"), kRecord,
       " / ndat = 100 of /dainf/ is not a power of two in IDT-file /\n9999\n", 2, "E"},
  });
}

// Each stop here comes after the input data was accepted, so the echo is complete and the spectrum
// file has changed, while the response file keeps its older contents.
TEST(BadInput, RefusedRecordFiles) {
  const std::string open_line = "** Record file cannot be opened: record.acc **\n5555\n";
  // The run file case names a file that run_case has already created, so it is refused for its
  // name and not for being absent; "R" missing from the changes shows that it was left alone. The
  // binary record passes its length, 11, to keep its zero bytes. A second frag is not taken as the
  // end of the values: EW is read as a value and fails. Five values against ndat = 4 are one too
  // many.
  expect_cases({
      {"record file missing", kInput, kRecord, open_line, 3, "ES", RecordFile::kMissing},
      {"record file a folder", kInput, kRecord, open_line, 3, "ES", RecordFile::kFolder},
      {"record file a run file", input_with("record.acc", "Ampo-yx.frd"), kRecord,
       "** Record file is a run file: Ampo-yx.frd **\n5555\n", 3, "ES"},
      {"empty record file", kInput, "", kNoData, 3, "ES"},
      {"binary record file", kInput, std::string("\0\x01\xff\nNS\x00  \n\x80", 11), kNoData, 3,
       "ES"},
      {"frag never named", kInput, record_with("NS   ", "EW   "), kNoData, 3, "ES"},
      {"frag name at the end of the file", kInput, "title\nNS   north-south\n", kNoData, 3, "ES"},
      {"frag name followed by blank lines", kInput, "NS\n\n   \n", kNoData, 3, "ES"},
      {"letters in a value", kInput, record_with("-0.5", "-0.5x"), kReadError, 2, "ES"},
      {"second frag after the values", kInput, kRecord + "EW   east-west\n 2.0\n", kReadError, 2,
       "ES"},
      {"value that overflows", kInput, record_with("-0.5", "-1e400"), kReadError, 2, "ES"},
      {"NaN value", kInput, record_with("-0.5", "NaN"), kReadError, 2, "ES"},
      {"Infinity value", kInput, record_with(" 0.25", " Infinity"), kReadError, 2, "ES"},
      {"more values than ndat", input_with("  16\n", "  4\n"), kRecord + " 2.0\n",
       "** Record is too long for the /dainf/ value 4 **\n9999\n", 2, "ES"},
  });
}

// What the run writes to the spectrum file when the record file stops it.
TEST(BadInput, RecordStopsWriteTheirLineToTheSpectrumFile) {
  // The file and the console need not agree: for the value that overflows, the console has the
  // kReadError text, while the spectrum file says that a read error occurs.
  const struct {
    std::string record;
    std::string line;
  } cases[] = {
      {"NS\n", "** Frag do not exit or Data do not exit **\n"},
      {record_with("-0.5", "-1e400"), "** Read error occurs **\n"},
  };
  for (const auto& c : cases) {
    // Runs the job directly because run_case tells whether a file changed but not what it holds.
    ScopedTempDir dir;
    write_file(dir.path() / "vem-yx.idt", kInput);
    write_file(dir.path() / "record.acc", c.record);
    std::ostringstream console;
    run::execute(dir.path(), console);
    EXPECT_EQ(read_file(dir.path() / "Acci-yx.frd"), c.line);
  }
}

// Lines of any length, CR LF line ends and a record file from another system change nothing
// in what the run writes; every spectral window stop ends the run with its line and status 4.
TEST(BadInput, LongLinesAndCrLfAreReadAsTheirValues) {
  // A run on the plain input supplies the expected files, so this test needs no stored output and
  // checks only that the variants give the same result.
  ScopedTempDir reference_dir;
  write_file(reference_dir.path() / "vem-yx.idt", kInput);
  write_file(reference_dir.path() / "record.acc", kRecord);
  std::ostringstream reference_console;
  // Must hold before going on: comparing with the files of a failed run would prove nothing.
  ASSERT_EQ(run::execute(reference_dir.path(), reference_console), 0);

  // Long lines up to the limit on a line's length.
  const std::string long_text(common::kMaxLineLength - 100, 'x');
  // The 100 characters held back leave room for what shares the line, such as the 16 characters of
  // "  9.8  1.0  1.0 " before the long text.
  const std::string long_blanks(common::kMaxLineLength - 100, ' ');
  std::string crlf_record = kRecord;
  // After the insert the line feed sits at at + 1, so the search resumes at at + 2. A step of 1
  // would find the same line feed again and never end.
  for (std::size_t at = 0; (at = crlf_record.find('\n', at)) != std::string::npos; at += 2)
    crlf_record.insert(at, "\r");
  // The extra title line moves each section down by one, so that case passes only if sections are
  // found by their keys and not by line number.
  const struct {
    const char* name;
    std::string input;
    std::string record;
  } cases[] = {
      {"a title line near the limit", long_text + "\n" + kInput, kRecord},
      {"values followed by a long text",
       input_with("  9.8  1.0  1.0", "  9.8  1.0  1.0 " + long_text), kRecord},
      {"blanks before a value", input_with("  16\n", long_blanks + "16\n"), kRecord},
      {"a record value followed by a long text", kInput,
       record_with(" 0.25", " 0.25 " + long_text)},
      {"CR LF line ends", first_lines(kInputLines.size(), "\r\n"), crlf_record},
      {"a byte order mark before the title", "\xef\xbb\xbf" + kInput, kRecord},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so files left by an earlier run cannot stand in for output
    // that this one failed to write.
    ScopedTempDir dir;
    write_file(dir.path() / "vem-yx.idt", c.input);
    write_file(dir.path() / "record.acc", c.record);
    std::ostringstream console;
    EXPECT_EQ(run::execute(dir.path(), console), 0);
    EXPECT_EQ(console.str(), "7777\n");
    for (const char* file : kOutputFiles)
      EXPECT_EQ(read_file(dir.path() / file), read_file(reference_dir.path() / file)) << file;
  }
}

// df is 1 / (4 * 0.01) = 25 Hz, so another record length or tint moves both limits. A band of 0.0,
// as in kInput, lies below the lower limit yet runs to the end, so zero is not treated as a narrow
// window. Unlike the record stops, these leave the spectrum file as it was.
TEST(BadInput, SpectralWindowStops) {
  // The 4 record values make N = 4; with tint = 0.01 s df = 25 Hz: the window is too narrow
  // below 92.7 Hz and too wide from 2341 Hz.
  const std::string band_line = "  0.0  0.0  100.0";
  // The values 1.0, 2400.0 and 100.0 fall below, above and between the two limits. The filtered
  // case makes two edits: the inner one sets the band, the outer one turns ifinp from 0 to 1,
  // pinned by the band header after it. The stop must be the same with the filter on.
  expect_cases({
      {"band too narrow", input_with(band_line, "  1.0  0.0  100.0"), kRecord,
       " /BANDWIDTH OF SPECTRUM WINDOW IS TOO NARROW\n", 4, "E"},
      {"band too wide", input_with(band_line, "  2400.0  0.0  100.0"), kRecord,
       " /BANDWIDTH OF SPECTRUM WINDOW IS TOO WIDE\n", 4, "E"},
      {"band negative", input_with(band_line, "  -0.4  0.0  100.0"), kRecord,
       " /BANDWIDTH OF SPECTRUM WINDOW IS NEGATIVE\n", 4, "E"},
      {"band negative, record filtered first",
       edit(input_with(band_line, "  -30.0  0.0  100.0"), "  0\n     band", "  1\n     band"),
       kRecord, " /BANDWIDTH OF SPECTRUM WINDOW IS NEGATIVE\n", 4, "E"},
      {"band accepted", input_with(band_line, "  100.0  0.0  100.0"), kRecord, "7777\n", 0, "ESR"},
  });
}

}  // namespace
