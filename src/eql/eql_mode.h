// How the equivalent-linear iteration takes its effective strains: one a layer, or one a
// frequency.
#pragma once

#include <optional>
#include <string_view>

namespace eql {

/// --eql-mode, `mode` of /eqlin/.
enum class EqlMode {
  kTime,  ///< one strain a layer, ratio·max|γ(t)| (the properties do not depend on frequency)
  kKa02,  ///< Kausel and Assimaki (2002), the smoothed strain spectrum in the peers' form
  kFdel   ///< Sugito et al. (1994), Yoshida et al. (2002): the spectrum over its peak
};

/// The names the option and the item take.
inline constexpr const char* kEqlModeNames = "time, ka02, fdel";

/// `time`, `ka02`, `fdel`; none for any other name.
inline std::optional<EqlMode> eql_mode_named(std::string_view name) {
  if (name == "time") return EqlMode::kTime;
  if (name == "ka02") return EqlMode::kKa02;
  if (name == "fdel") return EqlMode::kFdel;
  return std::nullopt;
}

inline const char* eql_mode_name(EqlMode mode) {
  switch (mode) {
    case EqlMode::kKa02:
      return "ka02";
    case EqlMode::kFdel:
      return "fdel";
    case EqlMode::kTime:
      break;
  }
  return "time";
}

}  // namespace eql
