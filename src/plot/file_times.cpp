/*
 * Formats moments to the second in the process's time zone; file times are first converted to the
 * system clock.
 */
#include "plot/file_times.h"

#include <ctime>

namespace plot {

std::string local_time(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  localtime_r(&t, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &parts);
  return text;
}

std::string local_time(std::filesystem::file_time_type when) {
  // The cast is needed because the two clocks may tick in different units.
  return local_time(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      std::chrono::file_clock::to_sys(when)));
}

}  // namespace plot
