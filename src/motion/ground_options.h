// The options of the companions that compute the ground's motion: where the motion is given
// (--input-layer, --input-type) and the form of the complex modulus (--complex-modulus), one
// definition for every program that takes them, and how they combine with /motin/.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "common/companion_cli.h"
#include "common/ground.h"
#include "run/load_run.h"

namespace motion {

/// What the command line asks for; empty where it says nothing.
struct GroundOverrides {
  std::optional<int> input_layer;               ///< --input-layer K, an input layer number
  std::optional<common::InputType> input_type;  ///< --input-type outcrop|within
  common::ComplexModulus complex_modulus = common::ComplexModulus::kSeed;
};

/// Adds --input-layer, --input-type and --complex-modulus to `app`, filling `overrides` when
/// it parses. --input-layer is checked against the ground only once the run is loaded
/// (resolve_ground).
inline void add_ground_options(CLI::App& app, GroundOverrides& overrides) {
  app.add_option_function<int>(
         "--input-layer", [&overrides](int layer) { overrides.input_layer = layer; },
         "the layer at whose top the input motion is given, 1 to nlay (overrides inlay of "
         "/motin/; default nlay, the half-space)")
      ->type_name("K")
      ->check(common::number_check("a layer number from 1 to 2000", 1,
                                   common::kCompanionLayerCapacity, false, true));
  app.add_option_function<std::string>(
         "--input-type",
         [&overrides](const std::string& type) {
           overrides.input_type =
               type == "within" ? common::InputType::kWithin : common::InputType::kOutcrop;
         },
         "outcrop: the record is the motion where that layer would crop out (twice its up-going "
         "wave, the default); within: the total motion within the ground there, as a borehole "
         "records it (overrides intype of /motin/)")
      ->type_name("outcrop|within")
      ->check(CLI::IsMember({"outcrop", "within"}).description(""));
  app.add_option_function<std::string>(
         "--complex-modulus",
         [&overrides](const std::string& name) {
           overrides.complex_modulus = *common::complex_modulus_named(name);
         },
         "the complex shear modulus of a layer of modulus G and damping ratio h: seed G(1 + 2ih), "
         "as vem-yx (the default); kramer G(1 - h^2 + 2ih); dormieux G(sqrt(1 - 4h^2) + 2ih)")
      ->type_name("seed|kramer|dormieux")
      ->check(CLI::IsMember({"seed", "kramer", "dormieux"}).description(""));
}

/// Where the motion is given and the complex modulus, as a run computes them.
struct GroundChoice {
  common::InputLocation location;
  common::ComplexModulus complex_modulus = common::ComplexModulus::kSeed;
};

/// /motin/'s location of the loaded `run`, with what `input_layer` and `input_type` (the
/// options, when given) override, on the run's computational ground. Refuses (64) an
/// --input-layer beyond the ground's nlay.
GroundChoice resolve_ground(const run::LoadedRun& run, std::optional<int> input_layer,
                            std::optional<common::InputType> input_type,
                            common::ComplexModulus complex_modulus);

}  // namespace motion
