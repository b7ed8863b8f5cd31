#include "motion/ground_options.h"

#include "common/exit_status.h"
#include "run/ground_sections.h"

namespace motion {

GroundChoice resolve_ground(const run::LoadedRun& run, std::optional<int> input_layer,
                            std::optional<common::InputType> input_type,
                            common::ComplexModulus complex_modulus) {
  const int n_layers = static_cast<int>(run.input.layers.size());
  if (input_layer && (*input_layer < 1 || *input_layer > n_layers))
    common::refuse(common::kExitUsage, "--input-layer " + std::to_string(*input_layer) +
                                           ": the ground of " + run.shown_dir() +
                                           " has layers 1 to " + std::to_string(n_layers));
  GroundChoice choice;
  choice.location =
      run::location_on(run.ground, n_layers, input_layer ? input_layer : run.input_layer,
                       input_type ? input_type : run.input_type);
  choice.complex_modulus = complex_modulus;
  return choice;
}

}  // namespace motion
