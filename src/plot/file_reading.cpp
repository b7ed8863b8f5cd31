/*
 * Sorts a path by its file type first and opens it only if it is a regular file, so absence gives
 * an empty result and other obstacles a refusal.
 */
#include "plot/file_reading.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "common/exit_status.h"

namespace plot {

std::optional<std::ifstream> open_if_present(const std::filesystem::path& path) {
  std::error_code error;
  // Looked at before it is opened: opening a pipe or a device could wait for ever.
  const std::filesystem::file_type type = std::filesystem::status(path, error).type();
  // status() follows links, so a link to a missing target also counts as absent.
  if (type == std::filesystem::file_type::not_found) return std::nullopt;
  if (type == std::filesystem::file_type::directory)
    common::refuse(common::kExitFileFault, "cannot read " + path.string() + ": it is a folder");
  if (type != std::filesystem::file_type::regular)
    common::refuse(common::kExitFileFault,
                   "cannot read " + path.string() + ": it is not a plain file");
  std::ifstream in(path, std::ios::binary);
  // A file removed since the type check is refused here, not reported as absent.
  if (!in)
    common::refuse(common::kExitFileFault,
                   "cannot read " + path.string() + ": " + std::strerror(errno));
  return in;
}

}  // namespace plot
