#include "run/run_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/constants.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::ScopedTempDir;
using testing_util::write_file;

const char* const kRunFiles[] = {"vem-yx.odt", "Acci-yx.frd", "Ampo-yx.frd"};

fs::path case_dir(const std::string& name) { return testing_util::data_dir() / "program" / name; }

void copy_inputs(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::directory_iterator(from))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), to / entry.path().filename());
}

struct RunResult {
  int status;
  std::string console;
};

RunResult run_in(const fs::path& dir) {
  std::ostringstream console;
  const int status = run::execute(dir, console);
  return {status, console.str()};
}

// The console file of a case holds the console lines and a last line "exit N".
std::string expected_console(const fs::path& file, int& status) {
  std::string text = read_file(file);
  const std::size_t last = text.rfind("exit ");
  status = std::atoi(text.c_str() + last + 5);
  return text.substr(0, last);
}

// Every whole-run case gives the expected console, exit status and run files, byte for
// byte, and a second run in the same place gives them again.
TEST(RunProgram, CasesGiveTheExpectedFiles) {
  for (const char* name : {"transfer", "cosine", "filtered", "realistic"}) {
    SCOPED_TRACE(name);
    ScopedTempDir dir;
    copy_inputs(case_dir(name), dir.path());
    for (int round = 0; round < 2; ++round) {
      const RunResult result = run_in(dir.path());
      int status = -1;
      EXPECT_EQ(result.console, expected_console(case_dir(name) / "expected/console.txt", status));
      EXPECT_EQ(result.status, status);
      for (const char* file : kRunFiles)
        EXPECT_EQ(read_file(dir.path() / file), read_file(case_dir(name) / "expected" / file))
            << file;
    }
  }
}

std::vector<std::vector<double>> numeric_rows(const fs::path& file, std::size_t first_row) {
  std::istringstream text(read_file(file));
  std::vector<std::vector<double>> rows;
  std::string line;
  for (std::size_t i = 0; std::getline(text, line); ++i) {
    if (i < first_row) continue;
    for (char& c : line)
      if (c == ',') c = ' ';
    std::istringstream fields(line);
    std::vector<double> row;
    for (std::string field; fields >> field;) row.push_back(std::strtod(field.c_str(), nullptr));
    rows.push_back(row);
  }
  return rows;
}

// One undamped layer (10 m, 200 m/s, density 1.8) on a half-space (400 m/s, density 2.0)
// driven by the unit spectrum: A1/An = 1/sqrt(cos^2 t + alpha^2 sin^2 t), t = omg H / vel.
TEST(RunProgram, TransferCaseFollowsTheClosedForm) {
  const auto rows = numeric_rows(case_dir("transfer") / "expected/Ampo-yx.frd", 4);
  ASSERT_EQ(rows.size(), 9u);  // ndat 16: 9 frequencies
  const double alpha = 1.8 * 200.0 / (2.0 * 400.0);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const double f = (k + 1) / (16 * 0.01);
    EXPECT_NEAR(rows[k][0], f, 5e-7 * f);
    const double theta = 2 * common::kPi * f * 10.0 / 200.0;
    const double ratio =
        1 / std::sqrt(std::pow(std::cos(theta), 2) + alpha * alpha * std::pow(std::sin(theta), 2));
    EXPECT_NEAR(rows[k][3], ratio, 5e-7 * ratio) << f;  // seven digits written
    EXPECT_EQ(rows[k][5], 1.0);
    EXPECT_EQ(rows[k][6], rows[k][3]);
  }
  EXPECT_NEAR(rows[3][3], 1 / alpha, 5e-7 / alpha);  // 25 Hz: the second odd quarter-wave peak
  // Without a record the spectrum file holds the spectra of zeros.
  for (const auto& row : numeric_rows(case_dir("transfer") / "expected/Acci-yx.frd", 1))
    for (std::size_t j = 3; j < 7; ++j) EXPECT_EQ(row[j], 0.0);
}

// A cosine of amplitude 2 with 4 periods over 32 points shows in row 5 alone, and its
// amplitude drives the response row of the same frequency.
TEST(RunProgram, CosineCaseShowsItsAmplitude) {
  const auto spectra = numeric_rows(case_dir("cosine") / "expected/Acci-yx.frd", 1);
  const auto response = numeric_rows(case_dir("cosine") / "expected/Ampo-yx.frd", 5);
  ASSERT_EQ(spectra.size(), 17u);
  ASSERT_EQ(response.size(), 17u);
  for (std::size_t k = 0; k < spectra.size(); ++k) {
    EXPECT_NEAR(spectra[k][3], k == 4 ? 2.0 : 0.0, 1e-6) << k;
    EXPECT_EQ(response[k][5], spectra[k][3]) << k;
  }
  EXPECT_EQ(spectra[4][4], 0.32);  // F.Amp. = N tint |spec| = 0.32 * 1
  EXPECT_EQ(spectra[4][5], 0.64);  // P.Amp. = 2 F.Amp.^2 / (N tint)
}

// The filtered case: the spectrum file's Amp. column is the response's AccB column, text for
// text, and the response covers the padded length of the 50-value record (N = 64).
TEST(RunProgram, FilteredCaseJoinsTheTwoFiles) {
  std::istringstream spectra(read_file(case_dir("filtered") / "expected/Acci-yx.frd"));
  std::istringstream response(read_file(case_dir("filtered") / "expected/Ampo-yx.frd"));
  std::string a, b;
  std::getline(spectra, a);
  for (int i = 0; i < 5; ++i) std::getline(response, b);
  int rows = 0;
  while (std::getline(spectra, a) && std::getline(response, b)) {
    EXPECT_EQ(a.substr(41, 15), b.substr(80, 15)) << rows;
    ++rows;
  }
  EXPECT_EQ(rows, 33);
}

// A run stopped in the input keeps the older spectrum and response files, and the echo holds
// what was read before the stop.
TEST(RunProgram, StopInTheInputKeepsOlderRunFiles) {
  ScopedTempDir dir;
  write_file(dir.path() / "Acci-yx.frd", "older spectra\n");
  write_file(dir.path() / "Ampo-yx.frd", "older response\n");
  write_file(dir.path() / "vem-yx.idt", "/const/\nheader\n9.8 1.0 1.0\n");
  const RunResult result = run_in(dir.path());
  EXPECT_EQ(result.console, " / There are not some frags in IDT-file /\n9999\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(read_file(dir.path() / "Acci-yx.frd"), "older spectra\n");
  EXPECT_EQ(read_file(dir.path() / "Ampo-yx.frd"), "older response\n");
  EXPECT_EQ(read_file(dir.path() / "vem-yx.odt"),
            "/const/\n     graacc          budwat          refhed\n"
            "  0.9800000E+01  0.1000000E+01  0.1000000E+01\n");
}

// A bandwidth the window cannot realise ends the run with its line, no stop text and exit
// status 4, before the spectrum file is touched.
TEST(RunProgram, SpectralWindowStopExitsWithFour) {
  ScopedTempDir dir;
  copy_inputs(case_dir("cosine"), dir.path());
  std::string input = read_file(dir.path() / "vem-yx.idt");
  input.replace(input.find("  0.0  0.0  1000.0"), 18, "  0.05  0.0  1000.0");
  write_file(dir.path() / "vem-yx.idt", input);
  write_file(dir.path() / "Acci-yx.frd", "older spectra\n");
  const RunResult result = run_in(dir.path());
  EXPECT_EQ(result.console, " /BANDWIDTH OF SPECTRUM WINDOW IS TOO NARROW\n");
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(read_file(dir.path() / "Acci-yx.frd"), "older spectra\n");
}

// The program itself: its console and exit status for a normal end and for a stop.
TEST(Program, ConsoleAndExitStatus) {
  struct Case {
    const char* name;
    bool with_input;
    const char* console;
    int status;
  };
  const Case cases[] = {
      {"transfer", true, "7777\n", 0},
      {"transfer", false, " / There are not some frags in IDT-file /\n9999\n", 2},
  };
  for (const auto& c : cases) {
    ScopedTempDir dir;
    if (c.with_input) copy_inputs(case_dir(c.name), dir.path());
    const std::string command =
        "cd '" + dir.path().string() + "' && '" VEMYX_BINARY "' > console.txt";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.with_input;
    EXPECT_EQ(read_file(dir.path() / "console.txt"), c.console) << c.with_input;
    EXPECT_EQ(fs::exists(dir.path() / "vem-yx.idt"), c.with_input);
  }
}

// The program as built and linked, run as a process, writes every expected file byte for byte:
// the C library it carries gives the digits the in-process runs give.
TEST(Program, CasesGiveTheExpectedFiles) {
  for (const char* name : {"transfer", "cosine", "filtered"}) {
    SCOPED_TRACE(name);
    ScopedTempDir dir;
    copy_inputs(case_dir(name), dir.path());
    const std::string command =
        "cd '" + dir.path().string() + "' && '" VEMYX_BINARY "' > console.txt";
    const int raw = std::system(command.c_str());
    int status = -1;
    const std::string console = expected_console(case_dir(name) / "expected/console.txt", status);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), status);
    EXPECT_EQ(read_file(dir.path() / "console.txt"), console);
    for (const char* file : kRunFiles)
      EXPECT_EQ(read_file(dir.path() / file), read_file(case_dir(name) / "expected" / file))
          << file;
  }
}

}  // namespace
