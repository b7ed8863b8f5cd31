#include "run/input_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/fields.h"
#include "common/ground.h"
#include "common/stop.h"
#include "common/text_input.h"

namespace run {

namespace {

using common::a_field;
using common::append_e_field;
using common::FreeRead;
using common::FreeTarget;
using common::i_field;

/// A section: the seven characters that find it and the name it is echoed and reported under.
struct Section {
  const char* key;
  const char* name;
};

constexpr Section kConst{"/const/", "/const/"};
constexpr Section kDainf{"/dainf/", "/dainf/"};
constexpr Section kTcinf{"/tcinf/", "/tcinf/"};
constexpr Section kNiinf{"/niinf/", "/niinf/"};
constexpr Section kFlinf{"/flinf/", "/flinf/"};
constexpr Section kFileFrag{"/file_f", "/file_frag/"};
constexpr Section kLayinf{"/lyinf/", "/layinf/"};

[[noreturn]] void refuse(const std::string& what) {
  throw common::Stop(common::kStopBadInput, " / " + what + " in IDT-file /");
}

[[noreturn]] void refuse_unreadable(const Section& section) {
  refuse(std::string("Cannot read the values of ") + section.name);
}

/// Leaves `in` on the line after the first line of the file whose columns 1..7 hold the key.
void find_section(common::LineReader& in, const Section& section) {
  in.rewind();
  std::string line;
  while (in.next_line(line))
    if (common::columns(line, 1, 7) == section.key) return;
  throw common::Stop(common::kStopBadInput, " / There are not some frags in IDT-file /");
}

bool skip_line(common::LineReader& in) {
  std::string ignored;
  return in.next_line(ignored);
}

void skip_header(common::LineReader& in, const Section& section) {
  if (!skip_line(in)) refuse_unreadable(section);
}

void read_values(common::LineReader& in, const Section& section,
                 std::initializer_list<FreeTarget> targets) {
  if (common::read_free(in, targets) != FreeRead::kOk) refuse_unreadable(section);
}

void write_line(std::ostream& echo, std::string_view line) { echo << line << '\n'; }

void write_reals(std::ostream& echo, std::initializer_list<double> values) {
  std::string line;
  for (const double value : values) append_e_field(line, value, 15, 7);
  write_line(echo, line);
}

void write_integer(std::ostream& echo, int value) {
  write_line(echo, std::string(9, ' ') + i_field(value, 6));
}

std::string trim_trailing_blanks(std::string text) {
  const std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

bool is_power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

/// Reads the layer lines of /layinf/ into `slots` (the layer tables: a line may name any layer
/// up to their size, in any order, and an empty item keeps what the table held). Each layer
/// keeps the last `gmod` given on a line naming it.
void read_layer_lines(common::LineReader& in, int n_layers, std::vector<common::Layer>& slots) {
  const int highest = static_cast<int>(slots.size());
  // An empty item leaves its value as it was: the layer number and gmod those of the line
  // before, a table entry its earlier value. NaN marks "not given", as input is never NaN.
  constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();
  int k = 0;
  double gmod = 0.0;  // gmod
  for (int line = 1; line <= n_layers; ++line) {
    double thickness = kNotGiven;
    double density = kNotGiven;
    double damping = kNotGiven;
    if (common::read_free(in, {&k, &thickness, &density, &gmod, &damping}) != FreeRead::kOk)
      refuse("Cannot read layer line " + std::to_string(line) + " of " + kLayinf.name);
    if (k < 1 || k > highest)
      refuse("Layer number " + std::to_string(k) + " of " + kLayinf.name + " is outside 1.." +
             std::to_string(highest));
    common::Layer& layer = slots[static_cast<std::size_t>(k - 1)];
    if (!std::isnan(thickness)) layer.thickness = thickness;
    if (!std::isnan(density)) layer.density = density;
    if (!std::isnan(damping)) layer.damping_ratio = damping;
    layer.modulus = gmod;
    layer.velocity = std::sqrt(gmod / layer.density);
  }
}

/// The checks that need the whole input: the layers the analysis uses, the time step and the
/// length the record array and the transforms can take.
void check_for_analysis(const common::Settings& settings, int n_layers,
                        const std::vector<common::Layer>& layers, const InputLimits& limits) {
  const std::string layinf = kLayinf.name;
  if (n_layers < 2) refuse("nlay = " + std::to_string(n_layers) + " of " + layinf + " is below 2");
  for (int k = 1; k <= n_layers; ++k) {
    const common::Layer& layer = layers[static_cast<std::size_t>(k - 1)];
    const std::string where = " of layer " + std::to_string(k) + " of " + layinf;
    if (!(layer.density > 0.0)) refuse("rho" + where + " is not positive");
    if (!(layer.modulus > 0.0)) refuse("gmod" + where + " is not positive");
    // gmod / rho can underflow to zero or overflow however sound each value is.
    if (!(layer.velocity > 0.0) || !std::isfinite(layer.velocity))
      refuse("vel" + where + " is out of range");
  }
  if (!(settings.time_step > 0.0))
    refuse(std::string("tint of ") + kTcinf.name + " is not positive");
  const std::string ndat = "ndat = " + std::to_string(settings.n_points) + " of " + kDainf.name;
  if (settings.n_points < 2 || settings.n_points > limits.values)
    refuse(ndat + " is outside 2.." + std::to_string(limits.values));
  // Without a record the length is the transform length; within 2..10000 a power of two is
  // also at most 8192.
  if (settings.ifrag <= 0 && !is_power_of_two(settings.n_points))
    refuse(ndat + " is not a power of two");
}

}  // namespace

InputLimits companion_limits() {
  return {common::kCompanionLayerCapacity, common::kCompanionRecordCapacity};
}

RunInput read_input_data(std::istream& input, std::ostream& echo, const InputLimits& limits) {
  common::LineReader in(input);
  RunInput result;
  common::Settings& settings = result.settings;

  find_section(in, kConst);
  skip_header(in, kConst);
  read_values(in, kConst, {&settings.graacc, &settings.budwat, &settings.refhed});
  write_line(echo, kConst.name);
  write_line(echo, "     graacc          budwat          refhed");
  write_reals(echo, {settings.graacc, settings.budwat, settings.refhed});

  find_section(in, kDainf);
  skip_header(in, kDainf);
  read_values(in, kDainf, {&settings.n_points});
  write_line(echo, kDainf.name);
  write_line(echo, "     ndat");
  write_integer(echo, settings.n_points);

  double tskp = 0.0;  // tskp
  find_section(in, kTcinf);
  skip_header(in, kTcinf);
  read_values(in, kTcinf, {&settings.time_step, &tskp});
  write_line(echo, kTcinf.name);
  write_line(echo, "     tint[sec.]      tskp[sec.]");
  write_reals(echo, {settings.time_step, tskp});

  find_section(in, kNiinf);
  skip_header(in, kNiinf);
  read_values(in, kNiinf, {&settings.gamma, &settings.beta});
  write_line(echo, kNiinf.name);
  write_line(echo, "     gamma           beta");
  write_reals(echo, {settings.gamma, settings.beta});

  find_section(in, kFlinf);
  skip_header(in, kFlinf);
  read_values(in, kFlinf, {&settings.ifinp});
  skip_header(in, kFlinf);
  read_values(in, kFlinf, {&settings.bandwidth, &settings.low_cut, &settings.high_cut});
  write_line(echo, kFlinf.name);
  write_line(echo, "     ifinp     ");
  write_integer(echo, settings.ifinp);
  write_line(echo, "     band[Hz]        lowcut[Hz]      highcut[Hz]");
  write_reals(echo, {settings.bandwidth, settings.low_cut, settings.high_cut});

  // ifrag 0 reads no record, as a negative one does: there are no names to read it by.
  std::string dfile;  // dfile
  std::string frag;   // frag
  find_section(in, kFileFrag);
  skip_header(in, kFileFrag);
  read_values(in, kFileFrag, {&settings.ifrag});
  if (settings.ifrag > 0) {
    std::string line;
    if (!skip_line(in) || !in.next_line(line))
      refuse(std::string("Cannot read the record file name of ") + kFileFrag.name);
    dfile = common::columns(line, 16, 30);
    if (!skip_line(in) || !in.next_line(line))
      refuse(std::string("Cannot read the frag name of ") + kFileFrag.name);
    frag = common::columns(line, 16, 5);
    write_line(echo, kFileFrag.name);
    write_line(echo, "     data filename[in 15 letters including symbols]");
    write_line(echo, std::string(15, ' ') + a_field(dfile, 30));
    write_line(echo, "     frag name[in 5 letters including symbols]");
    write_line(echo, std::string(15, ' ') + a_field(frag, 5));
  }

  int n_layers = limits.layers;  // nlay
  find_section(in, kLayinf);
  skip_header(in, kLayinf);
  read_values(in, kLayinf, {&n_layers});
  if (n_layers > limits.layers)
    refuse("nlay = " + std::to_string(n_layers) + " of " + kLayinf.name + " is above " +
           std::to_string(limits.layers));
  skip_header(in, kLayinf);
  std::vector<common::Layer> slots(
      static_cast<std::size_t>(std::max(common::kLayerCapacity, n_layers)));
  read_layer_lines(in, n_layers, slots);
  const auto used = static_cast<std::size_t>(std::max(n_layers, 0));
  slots.resize(used);
  result.layers = std::move(slots);
  write_line(echo, kLayinf.name);
  write_line(echo, "   No.   thickl         rho            vel        hh");
  for (std::size_t j = 0; j < used; ++j) {
    const common::Layer& layer = result.layers[j];
    std::string line = i_field(static_cast<int>(j + 1), 5);
    for (const double value : {layer.thickness, layer.density, layer.velocity, layer.damping_ratio})
      append_e_field(line, value, 15, 7);
    write_line(echo, line);
  }
  in.rewind();

  check_for_analysis(settings, n_layers, result.layers, limits);
  if (settings.ifrag > 0) {
    result.record_file = trim_trailing_blanks(dfile);
    result.frag = frag;
  }
  return result;
}

}  // namespace run
