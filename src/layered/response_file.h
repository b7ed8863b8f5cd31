// The response file: the layer table, the heading of the response table and its rows.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "common/constants.h"
#include "common/format.h"
#include "common/settings.h"
#include "layered/layer_matrices.h"

namespace layered {

using common::kPi;

/// The heading of the layer table that opens the response file, without its line end.
inline constexpr const char* kLayerTableHeading =
    " / No., H, rho, Vels, hh, Z[(i)-(i+1)],N.Period /";
/// The lengths of a layer row (I3 and six E15.7) and a response row (seven E15.7, the first six
/// each followed by ",").
inline constexpr int kLayerRowLength = 93;
inline constexpr int kResponseRowLength = 111;

/// The heading of the response table that follows the layer table, without its line end.
inline constexpr const char* kResponseHeading =
    " Freq., Period, omg,         A1/An, AB1/ABn, AccB, AccS";

/// The two amplification ratios of a response row.
struct Amplification {
  double surface_up = 0;   // "A1/An": up-going amplitude at the surface over that in the half-space
  double surface_sum = 0;  // "AB1/ABn": surface motion over the motion at the top of the half-space
  bool stable = false;     // from the half-space amplitudes instead of the inverse (deep grounds)
};

/// Writes the layer table of `layers`, layer 1 first (impedance ratio to the layer below, 1 for the
/// half-space, and natural period 4·H/Vels) and the heading of the response table. (OPT_MSG)
void write_layer_table(std::ostream& out, std::span<const common::Layer> layers);

/// Appends one response row: Freq. [Hz], Period [s], omega [rad/s], "A1/An", "AB1/ABn", the
/// input amplitude `x` ("AccB") and the surface amplitude "A1/An"·x ("AccS").
void append_response_row(std::string& out, double omega, const Amplification& ratios, double x);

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
ResponseFile read_response_file(std::istream& in);  // throws common::BadRunFile

/// A row formed from the inverse products of the straightforward route, the reference of the
/// response driver's tests.
namespace detail {

/// The ratios from the last inverse product r = R(`nlay` − 1), with the free surface A(1) = B(1):
/// q = (r11 − r21)/(r22 − r12) is B/A in the half-space, g = q·r12 + r11 and
/// h = 2·g/(1 + q). A division by zero gives the IEEE values, which are written as they are.
inline Amplification amplification(const Matrix2& r) {
  const Complex q = (r[0][0] - r[1][0]) / (r[1][1] - r[0][1]);
  const Complex g = q * r[0][1] + r[0][0];
  const Complex h = Complex(2.0, 0.0) * g / (Complex(1.0, 0.0) + q);
  return {std::sqrt(g.real() * g.real() + g.imag() * g.imag()),
          std::sqrt(h.real() * h.real() + h.imag() * h.imag())};
}

/// Writes the response row of circular frequency `omega` from the last of the inverse products
/// `r` and the input amplitude `x` (amp). (OPT_DAT)
void write_response_row(std::ostream& out, double omega, std::span<const Matrix2> r, double x);

}  // namespace detail

}  // namespace layered
