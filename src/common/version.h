// The version of the programs, set once in the build (the project's version in CMakeLists.txt).
#pragma once

namespace common {

inline constexpr const char* kVersion = VEMYX_VERSION;

}  // namespace common
