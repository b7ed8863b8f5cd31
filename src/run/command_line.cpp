#include "run/command_line.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/version.h"
#include "run/run_driver.h"

namespace run {

namespace {

constexpr std::string_view kUsage = "Usage: vem-yx [RUN_DIRECTORY]   (or vem-yx --help)\n";

constexpr std::string_view kHelp =
    R"(Usage: vem-yx [RUN_DIRECTORY]

Runs one analysis in the run directory (by default the working directory): reads the input
data file vem-yx.idt there and the record it names, and writes vem-yx.odt (the echo of the
input), Acci-yx.frd (the spectra of the record) and Ampo-yx.frd (the response of the layered
ground). The console shows 7777 at the normal end, or a message and its stop code. Warnings
about input that is probably not meant as written go to standard error; they change nothing.
Then run vem-yx-plot in the same directory for the plots and the report.

Options:
  --help      this text
  --version   the version

Exit status: 0 normal end (7777); 2 input that cannot be used (9999); 3 no record data
(5555); 4 spectral window bandwidth refused; 5 a run file cannot be read or written;
1 internal error; 64 a wrong command line (nothing read or written).

Full description: docs/vem-yx.md in the vem-yx sources.
)";

int usage_error(std::ostream& err, const std::string& what) {
  err << "vem-yx: " << what << '\n' << kUsage;
  return kExitUsage;
}

}  // namespace

int main_program(const std::vector<std::string>& args, std::ostream& console, std::ostream& err) {
  // The working directory by its relative name: its absolute path cannot be looked up once
  // the folder has been removed, and the run needs none.
  if (args.empty()) return execute(std::filesystem::path("."), console, err);
  const std::string& first = args.front();
  if (first == "--help" || first == "-h") {
    console << kHelp;
    return 0;
  }
  if (first == "--version") {
    console << "vem-yx " << common::kVersion << '\n';
    return 0;
  }
  if (first.starts_with('-')) return usage_error(err, "unknown option " + first);
  if (args.size() > 1) return usage_error(err, "one run directory at most");
  std::error_code error;
  if (!std::filesystem::is_directory(first, error))
    return usage_error(err, first + " is not a directory");
  return execute(std::filesystem::path(first), console, err);
}

}  // namespace run
