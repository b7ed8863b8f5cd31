// Reading the files beside a run: a file that is missing is for the caller to judge, one that
// is there but cannot be read is a fault of the file system.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>

namespace plot {

/// `path` opened for reading, or none when there is no such file. A file that is there but
/// cannot be read (a folder, a pipe or a device in its place, no permission) is refused with
/// kExitFileFault, without waiting on a pipe.
std::optional<std::ifstream> open_if_present(const std::filesystem::path& path);

}  // namespace plot
