// The mistakes newcomers make: each gets a line on standard error that names it, and the run
// files, the console and the exit status stay exactly those of the run without that line.
#include "run/input_diagnostics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_driver.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::ScopedTempDir;
using testing_util::write_file;

const char* const kRunFiles[] = {"vem-yx.odt", "Acci-yx.frd", "Ampo-yx.frd"};

fs::path example_dir() { return fs::path(VEMYX_EXAMPLES) / "site-a"; }

/// `text` with its first `from` replaced by `to` (which must be there).
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct Outcome {
  int status = 0;
  std::string console;
  std::string diagnostics;
  std::vector<std::string> files;
};

/// Runs vem-yx in a copy of the example whose input and record `change` alters, with or
/// without the diagnostics.
Outcome run_changed(const std::function<void(const fs::path&)>& change, bool diagnostics) {
  ScopedTempDir dir;
  for (const char* name : {"vem-yx.idt", "synthetic.acc"})
    fs::copy_file(example_dir() / name, dir.path() / name);
  change(dir.path());
  Outcome outcome;
  std::ostringstream console;
  std::ostringstream err;
  outcome.status =
      diagnostics ? run::execute(dir.path(), console, err) : run::execute(dir.path(), console);
  outcome.console = console.str();
  outcome.diagnostics = err.str();
  for (const char* name : kRunFiles) outcome.files.push_back(read_file(dir.path() / name));
  return outcome;
}

std::function<void(const fs::path&)> change_input(const std::string& from, const std::string& to) {
  return [=](const fs::path& dir) {
    write_file(dir / "vem-yx.idt", replaced(read_file(dir / "vem-yx.idt"), from, to));
  };
}

std::function<void(const fs::path&)> change_record(
    const std::function<std::string(const std::string&)>& edit) {
  return [=](const fs::path& dir) {
    write_file(dir / "synthetic.acc", edit(read_file(dir / "synthetic.acc")));
  };
}

/// The example's record with five values a line, as the PEER layout writes them.
std::string five_a_line(const std::string& record) {
  std::istringstream in(record);
  std::string line;
  std::string out;
  std::getline(in, line);
  out += line + "\n";
  std::getline(in, line);
  out += line + "\n";
  int count = 0;
  while (std::getline(in, line)) {
    out += line;
    out += ++count % 5 == 0 ? "\n" : " ";
  }
  return out + "\n";
}

TEST(InputDiagnostics, EachMistakeIsNamedAndTheRunIsUnchanged) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
    std::string expected;  // in the diagnostics
  };
  const Case cases[] = {
      {"record in the PEER layout", change_record(five_a_line),
       "warning: record file synthetic.acc line 3 holds 5 numbers (and 799 more lines hold "
       "several), but only the first number of each line is read, so the record has 800 values"},
      {"decimal commas", change_input("  0.4  0.1  20.0", "  0,4  0,1  20,0"),
       "warning: vem-yx.idt line 18 (/flinf/) holds 6 items, but band, lowcut, highcut end "
       "after the first 3 of them (0 4 0) and the rest of the line is ignored. Decimal commas?"},
      {"low cut above high cut", change_input("  0.4  0.1  20.0", "  0.4  20.0  0.1"),
       "warning: lowcut = 20 Hz of /flinf/ (vem-yx.idt line 18) is not below highcut = 0.1 Hz"},
      {"damping in percent", change_input("87120.0  0.04", "87120.0  4"),
       "warning: hh = 4 of layer 3 of /lyinf/ (vem-yx.idt line 32) is above 0.3"},
      {"shear modulus in MPa", change_input("24480.0", "24.48"),
       "warning: vel = sqrt(gmod/rho) = 3.794733 of layer 1 of /lyinf/ (vem-yx.idt line 30) "
       "is below 30 m/s"},
      {"unit weight as density", change_input("1.70  24480.0", "16.7  24480.0"),
       "warning: rho = 16.7 of layer 1 of /lyinf/ (vem-yx.idt line 30) looks like a unit "
       "weight in kN/m³"},
      {"more layer lines than nlay", change_input("   nlay\n  5", "   nlay\n  4"),
       "warning: vem-yx.idt line 34 (/lyinf/) looks like a layer line (layer 5), but nlay = 4"},
      {"time step in milliseconds", change_input("  0.01  0.0", "  10.0  0.0"),
       "warning: tint = 10 s of /tcinf/ (vem-yx.idt line 10) is above 1 s"},
      {"missing header line", change_input("     gamma           beta\n", ""),
       "warning: vem-yx.idt line 12 (/niinf/) is read as a header line and skipped, but it "
       "holds only numbers"},
      {"key in capitals", change_input("/flinf/", "/FLINF/"),
       "vem-yx: vem-yx.idt has no line with /flinf/ in columns 1–7; section keys are lower case "
       "and start in column 1: vem-yx.idt line 14 holds \"/FLINF/\".\n"},
      {"key indented", change_input("/const/", " /const/"), "vem-yx.idt line 2 holds \" /const/\""},
      {"layer key with an a", change_input("/lyinf/", "/layinf/"),
       "(the key is /lyinf/, without an a)"},
      {"wrong record file name", change_input("synthetic.acc", "synthetic.ac"),
       "/synthetic.ac (the record file name is columns 16–45 of vem-yx.idt line 23, the frag "
       "columns 16–20 of vem-yx.idt line 25): no readable plain file there.\n"},
      {"wrong frag", change_input("               NS", "               EW"),
       "vem-yx: Record file synthetic.acc has no line with \"EW   \" in columns 1–5"},
      {"bad value after the frag", change_record([](const std::string& r) {
         return replaced(r, "    -0.11149\n", "    -0.11l49\n");
       }),
       "vem-yx: Record file synthetic.acc line 5: \"-0.11l49\" is not a number"},
      {"file name outside columns 16–45",
       change_input("               synthetic.acc", "          synthetic.acc"),
       "vem-yx: Looked for"},  // columns 16.. read "ic.acc": a wrong name, not a blank one
      {"file name far right",
       change_input("               synthetic.acc", std::string(46, ' ') + "synthetic.acc"),
       "vem-yx: The name read is blank: the record file name is columns 16–45 of vem-yx.idt "
       "line 23"},
      {"bad value in a section", change_input("  0.01  0.0", "  0.01s  0.0"),
       "vem-yx: vem-yx.idt line 10 (/tcinf/): \"0.01s\" is not a number, where tint of tint, "
       "tskp comes.\n"},
      {"layer never named", change_input("  3  8.0", "  6  8.0"),
       "vem-yx: No layer line of /lyinf/ gives layer 3"},
      {"integer with a point", change_input("  8192", "  8192.0"),
       "vem-yx: vem-yx.idt line 7 (/dainf/): \"8192.0\" is not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome with = run_changed(c.change, true);
    const Outcome without = run_changed(c.change, false);
    EXPECT_EQ(with.status, without.status);
    EXPECT_EQ(with.console, without.console);
    EXPECT_TRUE(with.files == without.files);
    EXPECT_TRUE(without.diagnostics.empty());
    EXPECT_NE(with.diagnostics.find(c.expected), std::string::npos) << with.diagnostics;
  }
}

// The example and the whole-run inputs of the tests are sound: no warning at all. The echo
// test's input has velocities of 5 and 10, which no ground has: both are named.
TEST(InputDiagnostics, NoFalseAlarmsOnSoundInputs) {
  std::vector<std::pair<fs::path, int>> dirs = {{example_dir(), 0}};
  for (const auto& entry : fs::directory_iterator(testing_util::data_dir() / "program"))
    dirs.emplace_back(entry.path(), 0);
  dirs.emplace_back(testing_util::data_dir() / "input_echo", 2);
  for (const auto& [source, warnings] : dirs) {
    ScopedTempDir dir;
    for (const auto& entry : fs::directory_iterator(source))
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), dir.path() / entry.path().filename());
    std::ostringstream console;
    std::ostringstream err;
    run::execute(dir.path(), console, err);
    int lines = 0;
    for (const char c : err.str()) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, warnings) << source << ": " << err.str();
  }
}

TEST(InputDiagnostics, MissingInputFile) {
  ScopedTempDir dir;
  std::ostringstream console;
  std::ostringstream err;
  EXPECT_EQ(run::execute(dir.path(), console, err), 2);
  EXPECT_NE(err.str().find("There is no vem-yx.idt in "), std::string::npos) << err.str();
}

}  // namespace

namespace {

// The example cut after each of its lines: every refusal gets its second line.
TEST(InputDiagnostics, EveryRefusalOfACutInputIsExplained) {
  const std::string whole = read_file(example_dir() / "vem-yx.idt");
  std::size_t end = 0;
  int cuts = 0;
  while ((end = whole.find('\n', end)) != std::string::npos) {
    ++end;
    ScopedTempDir dir;
    write_file(dir.path() / "vem-yx.idt", whole.substr(0, end));
    fs::copy_file(example_dir() / "synthetic.acc", dir.path() / "synthetic.acc");
    std::ostringstream console;
    std::ostringstream err;
    const int status = run::execute(dir.path(), console, err);
    if (status == 0) continue;
    ++cuts;
    EXPECT_NE(err.str().find("vem-yx: vem-yx.idt "), std::string::npos)
        << "cut after " << end << " characters: " << console.str() << err.str();
  }
  EXPECT_GT(cuts, 20);
}

}  // namespace
