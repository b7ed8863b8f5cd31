#include "spectral/spectrum_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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
  const std::vector<double> amp = spectral::write_spectra(file, work, kSettings);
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
  const std::vector<double> amp = spectral::write_spectra(file, work, kSettings);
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
  EXPECT_STOP(spectral::write_spectra(file, work, {0.01, 0.05, 0.0, 100.0}), common::kStopPlain,
              " /BANDWIDTH OF SPECTRUM WINDOW IS TOO NARROW");
  EXPECT_EQ(file.str(), "");
}

}  // namespace
