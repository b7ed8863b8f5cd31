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

void write_layer_table(std::ostream& out, std::span<const common::Layer> layers) {
  std::string text = std::string(kLayerTableHeading) + '\n';
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const common::Layer& layer = layers[i];
    const double period = 4.0 * layer.thickness / layer.velocity;
    double impedance_ratio = 1.0;
    if (i + 1 < layers.size()) {
      impedance_ratio =
          (layer.density * layer.velocity) / (layers[i + 1].density * layers[i + 1].velocity);
    }
    common::append_i_field(text, static_cast<int>(i + 1), 3);
    append_field(text, layer.thickness);
    append_field(text, layer.density);
    append_field(text, layer.velocity);
    append_field(text, layer.damping_ratio);
    append_field(text, impedance_ratio);
    append_field(text, period);
    text += '\n';
  }
  text += kResponseHeading;
  text += '\n';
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
