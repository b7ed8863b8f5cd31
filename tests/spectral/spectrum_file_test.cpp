#include "spectral/spectrum_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_file_reader.h"
#include "common/stop.h"
#include "spectral/record_filter.h"
#include "test_util.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// N = 4096, tint = 0.01 s: 2049 rows from df = 0.0244140625 Hz to 2049 df.
const spectral::FilterSettings kSettings{0.01, 0.0, 0.0, 100.0};

TEST(WriteSpectra, ZeroRecord) {
  std::vector<double> work(4096, 0.0);
  std::ostringstream file;
  const std::vector<double> amp = spectral::detail::write_spectra(file, work, kSettings);
  const std::vector<std::string> lines = lines_of(file.str());
  ASSERT_EQ(lines.size(), 2050u);
  EXPECT_EQ(lines[0], "  No., Freq., Period., Amp., F.Amp., P.Amp., Phase");
  EXPECT_EQ(lines[1],
            "    1,   0.2441406E-01,   0.4096000E+02,   0.0000000E+00,   0.0000000E+00,"
            "   0.0000000E+00,   0.0000000E+00");
  EXPECT_EQ(lines[2049],
            " 2049,   0.5002441E+02,   0.1999024E-01,   0.0000000E+00,   0.0000000E+00,"
            "   0.0000000E+00,   0.0000000E+00");
  for (std::size_t k = 1; k < lines.size(); ++k) ASSERT_EQ(lines[k].size(), 107u) << k;
  EXPECT_EQ(amp, std::vector<double>(2049, 0.0));
}

TEST(WriteSpectra, ConstantRecordHasOnlyItsMean) {
  std::vector<double> work(4096, 0.5);
  std::ostringstream file;
  const std::vector<double> amp = spectral::detail::write_spectra(file, work, kSettings);
  const std::vector<std::string> lines = lines_of(file.str());
  ASSERT_EQ(lines.size(), 2050u);
  EXPECT_EQ(lines[1],
            "    1,   0.2441406E-01,   0.4096000E+02,   0.1000000E+01,   0.2048000E+02,"
            "   0.1024000E+02,  -0.6283185E+01");
  EXPECT_EQ(lines[2],
            "    2,   0.4882812E-01,   0.2048000E+02,   0.0000000E+00,   0.0000000E+00,"
            "   0.0000000E+00,   0.0000000E+00");
  ASSERT_EQ(amp.size(), 2049u);
  EXPECT_NEAR(amp[0], 1.0, 1e-15);
  EXPECT_EQ(amp[1], 0.0);
  // The work record is left filtered.
  EXPECT_NEAR(work[17], 0.5, 1e-15);
}

TEST(WriteSpectra, RefusedBandwidthWritesNothing) {
  std::vector<double> work(1024, 0.5);
  std::ostringstream file;
  EXPECT_STOP(spectral::detail::write_spectra(file, work, {0.01, 0.05, 0.0, 100.0}),
              common::kStopPlain, " /BANDWIDTH OF SPECTRUM WINDOW IS TOO NARROW");
  EXPECT_EQ(file.str(), "");
}

std::vector<spectral::SpectrumRow> read_spectrum(const std::string& text) {
  std::istringstream in(text);
  return spectral::read_spectrum_file(in);
}

// The spectrum file of a zero record of N = 1024 points at tint = 0.0125 s: df = 0.078125 Hz.
std::string zero_record_file() {
  std::vector<double> work(1024, 0.0);
  std::ostringstream file;
  spectral::detail::write_spectra(file, work, {0.0125, 0.0, 0.0, 100.0});
  return file.str();
}

TEST(ReadSpectrumFile, ReadsWhatTheWriterWrites) {
  const auto rows = read_spectrum(zero_record_file());
  ASSERT_EQ(rows.size(), 513u);  // N/2 + 1
  EXPECT_EQ(rows.front().number, 1);
  EXPECT_EQ(rows.front().frequency, 0.078125);
  EXPECT_EQ(rows.front().period, 12.8);
  EXPECT_EQ(rows.back().number, 513);
  EXPECT_EQ(rows.back().frequency, 40.07812);
  for (const auto& row : rows) EXPECT_EQ(row.fourier_amplitude, 0.0);
}

TEST(ReadSpectrumFile, RefusesDamagedFiles) {
  const std::string spectrum = zero_record_file();
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"", "Acci-yx.frd is empty: run vem-yx in this folder first"},
      {"** Read error occurs **\n",
       "Acci-yx.frd, line 1: the file holds the record reader's message \"** Read error occurs "
       "**\": the last run of vem-yx stopped before its analyses"},
      {testing_util::damaged(spectrum, [](Lines& l) { l.resize(1); }),
       "Acci-yx.frd has its header but no rows"},
      {testing_util::damaged(spectrum, [](Lines& l) { l.resize(4), l[3].resize(50); }),
       "Acci-yx.frd, line 4: a row has 107 characters, this line 50"},
      {testing_util::damaged(spectrum, [](Lines& l) { l[2][18] = 'X'; }),
       "Acci-yx.frd, line 3: Freq. (characters 8-22) is not a number in the layout "
       "0.1234567E+01: \"  0.1562500X+00\""},
      {testing_util::damaged(spectrum, [](Lines& l) { l.erase(l.begin() + 2); }),
       "Acci-yx.frd, line 3: No. is 3 where 2 comes next"},
      {testing_util::damaged(spectrum, [](Lines& l) { l[1][22] = ';'; }),
       "Acci-yx.frd, line 2: expected \", \" at character 23"},
      // The response file in place of the spectrum file.
      {" / No., H, rho, Vels, hh, Z[(i)-(i+1)],N.Period /\n",
       "Acci-yx.frd, line 1: not the header \"  No., Freq., Period., Amp., F.Amp., P.Amp., "
       "Phase\""},
  };
  for (const Case& c : cases) {
    try {
      read_spectrum(c.text);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const common::BadRunFile& bad) {
      EXPECT_EQ(bad.what(), c.message);
    }
  }
}

}  // namespace
