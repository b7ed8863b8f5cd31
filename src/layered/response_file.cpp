#include "layered/response_file.h"

#include "common/fields.h"
#include "common/run_file_reader.h"
#include "common/run_files.h"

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

void detail::write_response_row(std::ostream& out, double omega, std::span<const Matrix2> r,
                                double x) {
  std::string row;
  append_response_row(row, omega, amplification(r.back()), x);
  out << row;
}

ResponseFile read_response_file(std::istream& in) {
  common::RunFileLines lines(in, common::kResponseFileName);
  std::string line;
  if (!lines.next(line)) lines.refuse_file("is empty: run vem-yx in this folder first");
  if (line != common::trim_right(kLayerTableHeading))
    lines.refuse("not the layer-table heading \"" + std::string(kLayerTableHeading) + "\"");

  ResponseFile file;
  for (;;) {
    if (!lines.next(line))
      lines.refuse_file("ends before the heading of its response table \"" +
                        std::string(kResponseHeading) + "\"");
    if (line == common::trim_right(kResponseHeading)) break;
    lines.expect_length(line, kLayerRowLength, "a layer row");
    LayerRow layer;
    layer.number = static_cast<int>(file.layers.size()) + 1;
    lines.expect_number(line, 3, layer.number, "No.");
    double* const values[] = {&layer.thickness,     &layer.density,         &layer.velocity,
                              &layer.damping_ratio, &layer.impedance_ratio, &layer.natural_period};
    const char* const words[] = {"H", "rho", "Vels", "hh", "Z[(i)-(i+1)]", "N.Period"};
    for (int j = 0; j < 6; ++j)
      *values[j] = lines.real_at(line, 4 + common::kRunFileFieldWidth * j, words[j]);
    file.layers.push_back(layer);
  }
  if (file.layers.empty()) lines.refuse("the layer table has no rows");

  while (lines.next(line)) {
    if (line.empty()) {
      if (lines.only_blank_lines_left()) break;
      lines.refuse("a blank line between rows");
    }
    lines.expect_length(line, kResponseRowLength, "a response row");
    ResponseRow row;
    double* const values[] = {&row.frequency,
                              &row.period,
                              &row.omega,
                              &row.amplification,
                              &row.sum_amplification,
                              &row.input_amplitude,
                              &row.surface_amplitude};
    const char* const words[] = {"Freq.", "Period", "omg", "A1/An", "AB1/ABn", "AccB", "AccS"};
    for (int j = 0; j < 7; ++j) {
      *values[j] = lines.real_at(line, 1 + 16 * j, words[j]);
      if (j < 6) lines.expect_text(line, 16 + 16 * j, ",");
    }
    file.rows.push_back(row);
  }
  if (file.rows.empty()) lines.refuse_file("has its layer table but no response rows");
  return file;
}

}  // namespace layered
