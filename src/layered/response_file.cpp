#include "layered/response_file.h"

#include "common/fields.h"

namespace layered {

namespace {

constexpr int kWidth = 15;
constexpr int kDigits = 7;

void append_field(std::string& out, double value) {
  common::append_e_field(out, value, kWidth, kDigits);
}

}  // namespace

void write_layer_table(std::ostream& out, const common::LayerModel& layers, int n_layers) {
  std::string text = " / No., H, rho, Vels, hh, Z[(i)-(i+1)],N.Period /\n";
  for (int i = 0; i < n_layers; ++i) {
    const double period = 4.0 * layers.thickness[i] / layers.velocity[i];
    double impedance_ratio = 1.0;
    if (i + 1 < n_layers) {
      impedance_ratio = (layers.density[i] * layers.velocity[i]) /
                        (layers.density[i + 1] * layers.velocity[i + 1]);
    }
    common::append_i_field(text, i + 1, 3);
    append_field(text, layers.thickness[i]);
    append_field(text, layers.density[i]);
    append_field(text, layers.velocity[i]);
    append_field(text, layers.damping_ratio[i]);
    append_field(text, impedance_ratio);
    append_field(text, period);
    text += '\n';
  }
  text += " Freq., Period, omg,         A1/An, AB1/ABn, AccB, AccS\n";
  out << text;
}

void append_response_row(std::string& out, double omega, const Amplification& ratios, double x) {
  const double two_pi = kPi * 2.0;
  append_field(out, omega / two_pi);
  out += ',';
  append_field(out, two_pi / omega);
  out += ',';
  append_field(out, omega);
  out += ',';
  append_field(out, ratios.surface_up);
  out += ',';
  append_field(out, ratios.surface_sum);
  out += ',';
  append_field(out, x);
  out += ',';
  append_field(out, ratios.surface_up * x);
  out += '\n';
}

void write_response_row(std::ostream& out, double omega, std::span<const Matrix2> r, double x) {
  std::string row;
  append_response_row(row, omega, amplification(r.back()), x);
  out << row;
}

}  // namespace layered
