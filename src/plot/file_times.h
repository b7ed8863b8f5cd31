// When files were written, as the report and the console tell it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace plot {

/// A copy of a whole run folder may write an input file a moment after the files made from it;
/// an edit comes later than that.
inline constexpr std::chrono::seconds kCopyMargin{2};

/// "2026-12-15 16:05:30 UTC": the local date and time with its zone.
std::string local_time(std::chrono::system_clock::time_point when);
std::string local_time(std::filesystem::file_time_type when);

}  // namespace plot
