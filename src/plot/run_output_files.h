// Readers of the two output files of a run, for the plots: each checks the whole layout and
// refuses a file that vem-yx did not write (or did not finish) with a message naming the line.
#pragma once

#include <istream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace plot {

/// A run output file that does not have the layout vem-yx writes. `what()` is one line that
/// names the file, the line number where it applies, and what is wrong.
struct BadRunFile : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// One row of the spectrum file: element `number` of the one-sided spectra of the record.
struct SpectrumRow {
  int number = 0;
  double frequency = 0.0;          // Freq. [Hz]
  double period = 0.0;             // Period. [s]
  double series_amplitude = 0.0;   // Amp.
  double fourier_amplitude = 0.0;  // F.Amp.
  double power = 0.0;              // P.Amp.
  double phase = 0.0;              // Phase [rad]
};

/// Reads the spectrum file "Acci-yx.frd": its header line, then rows 1, 2, ... in order, to
/// the end of the file; at least one row.
std::vector<SpectrumRow> read_spectrum_file(std::istream& in);

/// One row of the layer table of the response file.
struct LayerRow {
  int number = 0;
  double thickness = 0.0;        // H (thickl)
  double density = 0.0;          // rho
  double velocity = 0.0;         // Vels (vel)
  double damping_ratio = 0.0;    // hh
  double impedance_ratio = 0.0;  // Z[(i)-(i+1)]
  double natural_period = 0.0;   // N.Period
};

/// One row of the response table: the layered ground at one frequency.
struct ResponseRow {
  double frequency = 0.0;          // Freq. [Hz]
  double period = 0.0;             // Period [s]
  double omega = 0.0;              // omg [rad/s]
  double amplification = 0.0;      // A1/An
  double sum_amplification = 0.0;  // AB1/ABn
  double input_amplitude = 0.0;    // AccB
  double surface_amplitude = 0.0;  // AccS
};

struct ResponseFile {
  std::vector<LayerRow> layers;
  std::vector<ResponseRow> rows;
};

/// Reads the response file "Ampo-yx.frd": the layer table (layers 1, 2, ... in order, at least
/// one), the heading of the response table, then its rows to the end of the file (at least one).
ResponseFile read_response_file(std::istream& in);

/// Parses a number in the exponent layout of the run files: blanks, an optional minus sign,
/// "0." and seven digits, then E with a sign and two digits or a sign and three digits; or
/// NaN, Infinity, -Infinity. False for anything else.
bool parse_e_field(std::string_view field, double& value);

}  // namespace plot
