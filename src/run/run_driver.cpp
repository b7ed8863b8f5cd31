#include "run/run_driver.h"

#include <string>

#include "common/run_files.h"
#include "common/settings.h"
#include "common/stop.h"

namespace run {

int run_program(const std::filesystem::path& dir, std::ostream& /*console*/) {
  common::RunFiles files(dir);
  common::Settings settings;
  (void)settings;
  files.close();
  return common::kStopNormalEnd;
}

int execute(const std::filesystem::path& dir, std::ostream& console) {
  int code = common::kStopNormalEnd;
  try {
    code = run_program(dir, console);
  } catch (const common::Stop& stop) {
    const std::string lines = stop.what();
    if (!lines.empty()) console << lines << '\n';
    code = stop.code;
  }
  const std::string text = common::stop_text(code);
  if (!text.empty()) console << text << '\n';
  console.flush();
  return common::exit_status(code);
}

}  // namespace run
