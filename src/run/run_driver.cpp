#include "run/run_driver.h"

#include <string>
#include <vector>

#include "common/run_files.h"
#include "common/stop.h"
#include "run/analysis.h"
#include "run/input_data.h"
#include "run/record_file.h"

namespace run {

int run_program(const std::filesystem::path& dir) {
  common::RunFiles files(dir);
  try {
    const RunInput input = read_input_data(files.input, files.echo);
    std::vector<double> record = read_run_record(input, dir, files.spectrum);
    files.echo.check();
    run_analysis(input.settings, input.layers, record, files.spectrum, files.response);
    files.spectrum.check();
    files.response.check();
  } catch (const common::Stop& stop) {
    // What was written before a stop of the input or the analysis must reach its file: a file
    // that cannot take it is the fault the run reports, since the user would otherwise trust
    // a file that is short. After a file fault every run file keeps its old contents.
    if (stop.code != common::kStopFileFault) files.close();
    throw;
  }
  files.close();
  return common::kStopNormalEnd;
}

int execute(const std::filesystem::path& dir, std::ostream& console) {
  int code = common::kStopNormalEnd;
  try {
    code = run_program(dir);
  } catch (const common::Stop& stop) {
    const std::string lines = stop.what();
    if (!lines.empty()) console << common::console_text(lines) << '\n';
    code = stop.code;
  }
  const std::string text = common::stop_text(code);
  if (!text.empty()) console << text << '\n';
  console.flush();
  // A run whose end cannot be shown must not pass for one that went well.
  if (!console) return common::exit_status(common::kStopFileFault);
  return common::exit_status(code);
}

}  // namespace run
