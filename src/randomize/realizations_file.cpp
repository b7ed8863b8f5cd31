#include "randomize/realizations_file.h"

#include <cmath>

#include "common/companion_files.h"
#include "common/exit_status.h"

namespace randomize {

std::string realizations_csv(std::span<const Realization> realizations,
                             const std::optional<common::Split>& split) {
  common::CsvWriter csv(common::kRealizationsHeader);
  for (const Realization& realization : realizations) {
    const common::Ground ground = split_ground(realization.layers, split);
    double top = 0.0;
    for (std::size_t j = 0; j < ground.size(); ++j) {
      const common::Layer& layer = ground.layers[j];
      const bool halfspace = j + 1 == ground.size();
      const double thickness = halfspace ? 0.0 : layer.thickness;
      for (const double value : {top, layer.velocity, layer.density, layer.damping_ratio})
        if (!std::isfinite(value))
          common::refuse(common::kExitInternal,
                         "realization " + std::to_string(realization.number) +
                             " has a value that is not finite in layer " + std::to_string(j + 1));
      csv.integer(realization.number)
          .integer(static_cast<long long>(j) + 1)
          .integer(ground.sublayer[j])
          .number(top)
          .number(thickness)
          .number(layer.velocity)
          .number(layer.density)
          .number(layer.damping_ratio);
      const auto input = static_cast<std::size_t>(ground.layer[j] - 1);
      if (!halfspace && input < realization.eps_g.size())
        csv.number(realization.eps_g[input]).number(realization.eps_d[input]);
      else
        csv.empty().empty();
      csv.end_row();
      top += thickness;
    }
  }
  return csv.str();
}

}  // namespace randomize
