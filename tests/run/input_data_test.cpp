#include "run/input_data.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/stop.h"
#include "run/record_file.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::data_dir;
using testing_util::read_file;
using testing_util::ScopedTempDir;
using testing_util::write_file;

constexpr const char* kMissingSection = " / There are not some frags in IDT-file /";

// The sections of a small valid input, in the order they are read; no record (ifrag -1).
enum SectionIndex { kConst, kDainf, kTcinf, kNiinf, kFlinf, kFileFrag, kLayinf };
const std::array<std::string, 7> kBase = {
    "/const/\n     graacc          budwat          refhed\n  9.8  1.0  1.0\n",
    "/dainf/\n     ndat\n  1024\n",
    "/tcinf/\n     tint[sec.]      tskp[sec.]\n  0.01  0.0\n",
    "/niinf/\n     gamma           beta\n  0.5  0.25\n",
    "/flinf/\n     ifinp\n  0\n     band[Hz]        lowcut[Hz]      highcut[Hz]\n  0.4  0.1  "
    "20.0\n",
    "/file_frag/\n     ifrag\n  -1\n",
    "/lyinf/\n   nlay\n  2\n   No.   thickl   rho   gmod   hh\n"
    "  1  4.0  1.6  40.0  0.1\n  2  0.0  2.0  200.0  0.02\n",
};

// Last echo lines of the base input's sections.
constexpr const char* kConstEcho = "  0.9800000E+01  0.1000000E+01  0.1000000E+01";
constexpr const char* kDainfEcho = "           1024";
constexpr const char* kTcinfEcho = "  0.1000000E-01  0.0000000E+00";
constexpr const char* kNiinfEcho = "  0.5000000E+00  0.2500000E+00";
constexpr const char* kFlinfEcho = "  0.4000000E+00  0.1000000E+00  0.2000000E+02";
constexpr const char* kLayinfHeader = "   No.   thickl         rho            vel        hh";
constexpr const char* kLayer2Echo =
    "    2  0.0000000E+00  0.2000000E+01  0.1000000E+02  0.2000000E-01";

/// The base input with section `index` replaced by `text`, which is placed at the end of the
/// file: a section is found wherever it stands, so a replacement can end the file early.
std::string input_with(int index, const std::string& text) {
  std::string input;
  for (int i = 0; i < 7; ++i)
    if (i != index) input += kBase[static_cast<std::size_t>(i)];
  return input + text;
}

std::string base_input() { return input_with(kLayinf, kBase[kLayinf]); }

struct Outcome {
  int code = 0;  // 0: no stop
  std::string console;
  std::string echo;
  std::string spectrum;
  run::RunInput input;
  common::Settings settings;  // of the input
  std::vector<double> record;
};

Outcome read_input(std::istream& input, const fs::path& dir = {}) {
  Outcome out;
  std::ostringstream echo;
  std::ostringstream spectrum;
  try {
    // The run's two steps: the input data, then the record it names.
    out.input = run::read_input_data(input, echo);
    out.settings = out.input.settings;
    out.record = run::read_run_record(out.input, dir, spectrum);
  } catch (const common::Stop& stop) {
    out.code = stop.code;
    out.console = stop.what();
  }
  out.echo = echo.str();
  out.spectrum = spectrum.str();
  return out;
}

Outcome read_input(const std::string& text, const fs::path& dir = {}) {
  std::istringstream input(text);
  return read_input(input, dir);
}

std::string last_line(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t start = text.rfind('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

TEST(ReadInputData, EchoesACompleteFileAndReadsItsRecord) {
  const fs::path dir = data_dir() / "input_echo";
  std::ifstream input(dir / "vem-yx.idt");
  const Outcome out = read_input(input, dir);
  ASSERT_EQ(out.code, 0) << out.console;
  EXPECT_EQ(out.echo, read_file(dir / "vem-yx.odt"));
  EXPECT_EQ(out.spectrum, "");

  const common::Settings& s = out.settings;
  EXPECT_EQ(s.graacc, 9.8);
  EXPECT_EQ(s.budwat, 1.0);
  EXPECT_EQ(s.refhed, 1.0);
  EXPECT_EQ(s.time_step, 0.01);
  EXPECT_EQ(s.gamma, 0.5);
  EXPECT_EQ(s.beta, 0.25);
  EXPECT_EQ(s.ifinp, 1);
  EXPECT_EQ(s.bandwidth, 0.4);
  EXPECT_EQ(s.low_cut, 0.1);
  EXPECT_EQ(s.high_cut, 20.0);
  EXPECT_EQ(s.ifrag, 1);
  EXPECT_EQ(s.n_points, 4096);  // as written: the record's size is the point count
  EXPECT_EQ(out.input.record_file, "record.acc");
  EXPECT_EQ(out.input.frag, "NS   ");
  // Three values raised to a power of two.
  EXPECT_EQ(out.record, (std::vector<double>{0.5, -1.25, 2.0, 0.0}));

  const std::vector<common::Layer>& layers = out.input.layers;
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0].thickness, 4.0);
  EXPECT_EQ(layers[1].density, 2.0);
  EXPECT_EQ(layers[1].modulus, 200.0);
  EXPECT_EQ(layers[1].velocity, 10.0);  // rho 2.0, gmod 200.0
  EXPECT_EQ(layers[2].damping_ratio, 0.02);
}

TEST(ReadInputData, NamesTheRecordWithoutOpeningIt) {
  // The record file does not exist: reading it is the run's next step.
  std::istringstream input(input_with(
      kFileFrag,
      "/file_frag/\n h\n  1\n h\n               missing.acc   \n h\n               EW\n"));
  std::ostringstream echo;
  const run::RunInput in = run::read_input_data(input, echo);
  EXPECT_EQ(in.record_file, "missing.acc");
  EXPECT_EQ(in.frag, "EW   ");  // its five columns
  EXPECT_EQ(in.settings.n_points, 1024);
  ASSERT_EQ(in.layers.size(), 2u);
  EXPECT_EQ(in.layers[1], (common::Layer{0.0, 2.0, 200.0, 10.0, 0.02}));
}

TEST(ReadInputData, ReadsCrLfLinesAsLines) {
  const ScopedTempDir dir;
  const auto crlf = [](const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  const fs::path golden = data_dir() / "input_echo";
  write_file(dir.path() / "record.acc", crlf(read_file(golden / "record.acc")));
  const Outcome out = read_input(crlf(read_file(golden / "vem-yx.idt")), dir.path());
  ASSERT_EQ(out.code, 0) << out.console;
  EXPECT_EQ(out.echo, read_file(golden / "vem-yx.odt"));
  EXPECT_EQ(out.record, (std::vector<double>{0.5, -1.25, 2.0, 0.0}));
}

TEST(ReadInputData, FindsEachSectionByTheFirstSevenColumnsOfItsFirstKeyLine) {
  const Outcome base = read_input(base_input());
  ASSERT_EQ(base.code, 0) << base.console;
  std::string reversed;
  for (int i = 6; i >= 0; --i) reversed += kBase[static_cast<std::size_t>(i)];

  struct Case {
    const char* name;
    std::string input;
    bool found;
    const char* last_echo;  // when not found
  };
  const Case cases[] = {
      {"sections in reverse order", reversed, true, ""},
      {"text after the key", input_with(kConst, "/const/ constants" + kBase[kConst].substr(7)),
       true, ""},
      {"blank before the key", input_with(kConst, " " + kBase[kConst]), false, ""},
      {"key in capitals", input_with(kConst, "/CONST/" + kBase[kConst].substr(7)), false, ""},
      {"/file_f alone", input_with(kFileFrag, "/file_f" + kBase[kFileFrag].substr(11)), true, ""},
      {"/file_frag/ and text",
       input_with(kFileFrag, "/file_frag/ record" + kBase[kFileFrag].substr(11)), true, ""},
      {"/layinf/ is not the key", input_with(kLayinf, "/layinf/" + kBase[kLayinf].substr(7)), false,
       kFlinfEcho},
      {"first occurrence",
       "/const/\n h\n  9.8  1.0  1.0\n" + input_with(kConst, "/const/\n h\n 1 2 3\n"), true, ""},
      {"header holding numbers", input_with(kConst, "/const/\n  1.0 2.0 3.0\n  9.8  1.0  1.0\n"),
       true, ""},
  };
  for (const Case& c : cases) {
    const Outcome out = read_input(c.input);
    if (c.found) {
      EXPECT_EQ(out.code, 0) << c.name << ": " << out.console;
      EXPECT_EQ(out.echo, base.echo) << c.name;
    } else {
      EXPECT_EQ(out.code, common::kStopBadInput) << c.name;
      EXPECT_EQ(out.console, kMissingSection) << c.name;
      EXPECT_EQ(last_line(out.echo), c.last_echo) << c.name;
    }
  }
}

TEST(ReadInputData, MissingOrEmptyInputIsAMissingConstSection) {
  const ScopedTempDir dir;
  std::ifstream missing(dir.path() / "vem-yx.idt");
  for (Outcome out : {read_input(missing), read_input("")}) {
    EXPECT_EQ(out.code, common::kStopBadInput);
    EXPECT_EQ(out.console, kMissingSection);
    EXPECT_EQ(out.echo, "");
  }
  EXPECT_FALSE(fs::exists(dir.path() / "vem-yx.idt"));
}

TEST(ReadInputData, ReadsGroupsFreeFormat) {
  struct Case {
    const char* name;
    const char* values;  // the /const/ lines after the header
    double graacc, budwat, refhed;
  };
  const Case cases[] = {
      {"one line", "  9.8  2.0  3.0\n", 9.8, 2.0, 3.0},
      {"three lines", "  9.8\n  2.0\n  3.0\n", 9.8, 2.0, 3.0},
      {"blank lines and commas", "\n  9.8,\n   \n 2.0 , 3.0\n", 9.8, 2.0, 3.0},
      {"fourth value ignored", "  9.8  2.0  3.0  4.0\n", 9.8, 2.0, 3.0},
      {"D exponents", "  9.8D0  2.5d-1  3E1\n", 9.8, 0.25, 30.0},
      {"empty item keeps the default", "  , 2.0, 3.0\n", 1.0, 2.0, 3.0},
  };
  for (const Case& c : cases) {
    const Outcome out = read_input(input_with(kConst, std::string("/const/\n h\n") + c.values));
    ASSERT_EQ(out.code, 0) << c.name << ": " << out.console;
    EXPECT_EQ(out.settings.graacc, c.graacc) << c.name;
    EXPECT_EQ(out.settings.budwat, c.budwat) << c.name;
    EXPECT_EQ(out.settings.refhed, c.refhed) << c.name;
  }
  // The rest of the line that completes a group is ignored: the 2 is not taken as `band`.
  const Outcome out = read_input(input_with(kFlinf, "/flinf/\n h\n  1  2\n h\n  0.4  0.1  20.0\n"));
  ASSERT_EQ(out.code, 0) << out.console;
  EXPECT_EQ(out.settings.ifinp, 1);
  EXPECT_EQ(out.settings.bandwidth, 0.4);

  // A comma that opens a continuation line separates: the high cut is the 3.0 after it.
  const Outcome continued =
      read_input(input_with(kFlinf, "/flinf/\n h\n  1\n h\n  0.4  0.1\n  , 3.0\n"));
  ASSERT_EQ(continued.code, 0) << continued.console;
  EXPECT_EQ(continued.settings.low_cut, 0.1);
  EXPECT_EQ(continued.settings.high_cut, 3.0);
  EXPECT_EQ(last_line(continued.echo.substr(0, continued.echo.find("/layinf/"))),
            "  0.4000000E+00  0.1000000E+00  0.3000000E+01");
}

TEST(ReadInputData, LayersInAnyOrder) {
  const std::string head = "/lyinf/\n h\n  2\n h\n";
  const Outcome in_order =
      read_input(input_with(kLayinf, head + "1 4 1.6 40 0.1\n2 0 2 200 .02\n"));
  const Outcome reversed =
      read_input(input_with(kLayinf, head + "2 0 2 200 .02\n1 4 1.6 40 0.1\n"));
  ASSERT_EQ(in_order.code, 0) << in_order.console;
  ASSERT_EQ(reversed.code, 0) << reversed.console;
  EXPECT_EQ(reversed.input.layers, in_order.input.layers);
  EXPECT_EQ(reversed.echo, in_order.echo);
}

TEST(ReadInputData, LayerNamedTwiceKeepsItsLaterLineAndOneNeverNamedIsEchoedAsZeros) {
  const Outcome out = read_input(
      input_with(kLayinf, "/lyinf/\n h\n  3\n h\n1 9 9 9 9\n3 0 2.5 62500 .02\n1 4 1.6 40 0.1\n"));
  const std::string expected_tail =
      "/layinf/\n" + std::string(kLayinfHeader) +
      "\n"
      "    1  0.4000000E+01  0.1600000E+01  0.5000000E+01  0.1000000E+00\n"
      "    2  0.0000000E+00  0.0000000E+00  0.0000000E+00  0.0000000E+00\n"
      "    3  0.0000000E+00  0.2500000E+01  0.1581139E+03  0.2000000E-01\n";
  ASSERT_GE(out.echo.size(), expected_tail.size());
  EXPECT_EQ(out.echo.substr(out.echo.size() - expected_tail.size()), expected_tail);
  // A layer never named has no density, which the response cannot use.
  EXPECT_EQ(out.code, common::kStopBadInput);
  EXPECT_EQ(out.console, " / rho of layer 2 of /layinf/ is not positive in IDT-file /");
}

TEST(ReadInputData, IfragZeroOrNegativeReadsNoRecord) {
  for (const char* ifrag : {"-1", "0"}) {
    // Names that would fail if they were read: no such record file.
    const Outcome out = read_input(
        input_with(kFileFrag, std::string("/file_frag/\n h\n  ") + ifrag +
                                  "\n h\n               missing.acc\n h\n               NS\n"));
    ASSERT_EQ(out.code, 0) << ifrag << ": " << out.console;
    EXPECT_EQ(out.settings.ifrag, std::stoi(ifrag));
    EXPECT_EQ(out.echo.find("/file_frag/"), std::string::npos) << ifrag;
    EXPECT_NE(out.echo.find(std::string(kFlinfEcho) + "\n/layinf/\n"), std::string::npos) << ifrag;
    EXPECT_EQ(out.settings.n_points, 1024);
    EXPECT_EQ(out.record, std::vector<double>(1024, 0.0));
    EXPECT_EQ(out.spectrum, "");
  }
}

TEST(ReadInputData, AcceptsTheLengthLimits) {
  struct Case {
    const char* ndat;
    const char* ifrag;
  };
  // Without a record the length must be a transform length; with one (three values, padded
  // to 4) it is only the capacity.
  const Case cases[] = {{"2", "-1"}, {"8192", "-1"}, {"4", "1"}, {"9999", "1"}, {"10000", "1"}};
  const fs::path dir = data_dir() / "input_echo";
  for (const Case& c : cases) {
    const std::string frag = std::string("/file_frag/\n h\n  ") + c.ifrag +
                             "\n h\n               record.acc\n h\n               NS\n";
    std::string input = input_with(kDainf, std::string("/dainf/\n h\n  ") + c.ndat + "\n");
    input.replace(input.find(kBase[kFileFrag]), kBase[kFileFrag].size(), frag);
    const Outcome out = read_input(input, dir);
    EXPECT_EQ(out.code, 0) << c.ndat << " " << c.ifrag << ": " << out.console;
  }
}

TEST(ReadInputData, RefusesInputItCannotUse) {
  struct Case {
    int section;
    std::string text;  // replaces the section, at the end of the file
    const char* console;
    const char* last_echo;  // sections read before the refusal stay echoed
  };
  const std::string layers = "/lyinf/\n h\n  2\n h\n";
  const Case cases[] = {
      // unreadable or missing values
      {kConst, "/const/\n", " / Cannot read the values of /const/ in IDT-file /", ""},
      {kConst, "/const/\n h\n  9.8  1.0\n", " / Cannot read the values of /const/ in IDT-file /",
       ""},
      {kConst, "/const/\n h\n  9.8  x  1.0\n", " / Cannot read the values of /const/ in IDT-file /",
       ""},
      {kDainf, "/dainf/\n h\n  4096.0\n", " / Cannot read the values of /dainf/ in IDT-file /",
       kConstEcho},
      {kDainf, "/dainf/\n h\n  3000000000\n", " / Cannot read the values of /dainf/ in IDT-file /",
       kConstEcho},
      {kTcinf, "/tcinf/\n h\n  1e400  0.0\n", " / Cannot read the values of /tcinf/ in IDT-file /",
       kDainfEcho},
      {kNiinf, "/niinf/\n h\n  0.5  Inf\n", " / Cannot read the values of /niinf/ in IDT-file /",
       kTcinfEcho},
      {kFlinf, "/flinf/\n h\n  1\n", " / Cannot read the values of /flinf/ in IDT-file /",
       kNiinfEcho},
      {kFileFrag, "/file_frag/\n h\n  one\n",
       " / Cannot read the values of /file_frag/ in IDT-file /", kFlinfEcho},
      {kFileFrag, "/file_frag/\n h\n  1\n h\n",
       " / Cannot read the record file name of /file_frag/ in IDT-file /", kFlinfEcho},
      {kFileFrag, "/file_frag/\n h\n  1\n h\n               rec.acc\n h\n",
       " / Cannot read the frag name of /file_frag/ in IDT-file /", kFlinfEcho},
      {kLayinf, "/lyinf/\n h\n  2.5\n", " / Cannot read the values of /layinf/ in IDT-file /",
       kFlinfEcho},
      {kLayinf, "/lyinf/\n h\n  2\n", " / Cannot read the values of /layinf/ in IDT-file /",
       kFlinfEcho},
      {kLayinf, layers + "1 4 1.6 40 0.1\n2 0 2 200\n",
       " / Cannot read layer line 2 of /layinf/ in IDT-file /", kFlinfEcho},
      {kLayinf, layers + "1 4 1.6 forty 0.1\n",
       " / Cannot read layer line 1 of /layinf/ in IDT-file /", kFlinfEcho},
      // beyond the layer tables
      {kLayinf, "/lyinf/\n h\n  21\n", " / nlay = 21 of /layinf/ is above 20 in IDT-file /",
       kFlinfEcho},
      {kLayinf, layers + "21 4 1.6 40 0.1\n",
       " / Layer number 21 of /layinf/ is outside 1..20 in IDT-file /", kFlinfEcho},
      {kLayinf, layers + "0 4 1.6 40 0.1\n",
       " / Layer number 0 of /layinf/ is outside 1..20 in IDT-file /", kFlinfEcho},
      {kLayinf, layers + "1 4 1.6 40 0.1\n-2 0 2 200 .02\n",
       " / Layer number -2 of /layinf/ is outside 1..20 in IDT-file /", kFlinfEcho},
      // what the analysis cannot use, refused after the echo of /layinf/
      {kLayinf, "/lyinf/\n h\n  1\n h\n1 4 1.6 40 0.1\n",
       " / nlay = 1 of /layinf/ is below 2 in IDT-file /",
       "    1  0.4000000E+01  0.1600000E+01  0.5000000E+01  0.1000000E+00"},
      {kLayinf, "/lyinf/\n h\n  0\n h\n", " / nlay = 0 of /layinf/ is below 2 in IDT-file /",
       kLayinfHeader},
      {kLayinf, "/lyinf/\n h\n  -1\n h\n", " / nlay = -1 of /layinf/ is below 2 in IDT-file /",
       kLayinfHeader},
      {kLayinf, layers + "1 4 1.6 40 0.1\n2 0 0 200 .02\n",
       " / rho of layer 2 of /layinf/ is not positive in IDT-file /",
       "    2  0.0000000E+00  0.0000000E+00       Infinity  0.2000000E-01"},
      {kLayinf, layers + "1 4 -1.6 40 0.1\n2 0 2 200 .02\n",
       " / rho of layer 1 of /layinf/ is not positive in IDT-file /", kLayer2Echo},
      {kLayinf, layers + "1 4 1.6 0 0.1\n2 0 2 200 .02\n",
       " / gmod of layer 1 of /layinf/ is not positive in IDT-file /", kLayer2Echo},
      {kLayinf, layers + "1 4 1.6 40 0.1\n2 0 2 -200 .02\n",
       " / gmod of layer 2 of /layinf/ is not positive in IDT-file /",
       "    2  0.0000000E+00  0.2000000E+01            NaN  0.2000000E-01"},
      {kLayinf, layers + "1 4 1.6 40 0.1\n1 4 1.6 40 0.1\n",
       " / rho of layer 2 of /layinf/ is not positive in IDT-file /",
       "    2  0.0000000E+00  0.0000000E+00  0.0000000E+00  0.0000000E+00"},
      {kTcinf, "/tcinf/\n h\n  0.0  0.0\n", " / tint of /tcinf/ is not positive in IDT-file /",
       kLayer2Echo},
      {kTcinf, "/tcinf/\n h\n  -0.01  0.0\n", " / tint of /tcinf/ is not positive in IDT-file /",
       kLayer2Echo},
      {kDainf, "/dainf/\n h\n  1\n", " / ndat = 1 of /dainf/ is outside 2..10000 in IDT-file /",
       kLayer2Echo},
      {kDainf, "/dainf/\n h\n  0\n", " / ndat = 0 of /dainf/ is outside 2..10000 in IDT-file /",
       kLayer2Echo},
      {kDainf, "/dainf/\n h\n  10001\n",
       " / ndat = 10001 of /dainf/ is outside 2..10000 in IDT-file /", kLayer2Echo},
      {kDainf, "/dainf/\n h\n  16384\n",
       " / ndat = 16384 of /dainf/ is outside 2..10000 in IDT-file /", kLayer2Echo},
      {kDainf, "/dainf/\n h\n  1000\n",
       " / ndat = 1000 of /dainf/ is not a power of two in IDT-file /", kLayer2Echo},
      {kDainf, "/dainf/\n h\n  9000\n",
       " / ndat = 9000 of /dainf/ is not a power of two in IDT-file /", kLayer2Echo},
  };
  for (const Case& c : cases) {
    const Outcome out = read_input(input_with(c.section, c.text));
    EXPECT_EQ(out.code, common::kStopBadInput) << c.text;
    EXPECT_EQ(out.console, c.console) << c.text;
    EXPECT_EQ(last_line(out.echo), c.last_echo) << c.text;
    EXPECT_EQ(out.spectrum, "") << c.text;
  }
}

TEST(ReadInputData, ChecksTheInputBeforeTheRecordIsRead) {
  const ScopedTempDir dir;  // holds no record file
  const std::string frag =
      "/file_frag/\n h\n  1\n h\n               missing.acc\n h\n               NS\n";
  std::string input = input_with(kFileFrag, frag);
  input.replace(input.find(kBase[kTcinf]), kBase[kTcinf].size(), "/tcinf/\n h\n  0  0\n");
  const Outcome refused = read_input(input, dir.path());
  EXPECT_EQ(refused.code, common::kStopBadInput);
  EXPECT_EQ(refused.console, " / tint of /tcinf/ is not positive in IDT-file /");
  EXPECT_EQ(refused.spectrum, "");

  const Outcome missing = read_input(input_with(kFileFrag, frag), dir.path());
  EXPECT_EQ(missing.code, common::kStopNoData);
  EXPECT_EQ(missing.console, "** Record file cannot be opened: missing.acc **");
  EXPECT_EQ(missing.spectrum, "** Record file cannot be opened: missing.acc **\n");
  EXPECT_EQ(last_line(missing.echo), kLayer2Echo);
  EXPECT_FALSE(fs::exists(dir.path() / "missing.acc"));
}

TEST(ReadInputData, RefusesARecordLongerThanTheDainfValue) {
  const fs::path dir = data_dir() / "input_echo";  // record.acc holds three values
  std::string input = input_with(kDainf, "/dainf/\n h\n  2\n");
  input.replace(input.find(kBase[kFileFrag]), kBase[kFileFrag].size(),
                "/file_frag/\n h\n  1\n h\n               record.acc\n h\n               NS\n");
  const Outcome out = read_input(input, dir);
  EXPECT_EQ(out.code, common::kStopBadInput);
  EXPECT_EQ(out.console, "** Record is too long for the /dainf/ value 2 **");
  EXPECT_EQ(out.spectrum, "** Record is too long for the /dainf/ value 2 **\n");
}

}  // namespace
