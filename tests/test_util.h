// Helpers shared by the tests: stops, scratch directories and whole files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/stop.h"
#include "scratch_folder.h"

/// Expects `statement` to stop the run with `stop_code` and exactly the console lines `lines`.
#define EXPECT_STOP(statement, stop_code, lines)                \
  do {                                                          \
    try {                                                       \
      statement;                                                \
      ADD_FAILURE() << "no stop from " #statement;              \
    } catch (const common::Stop& stop_) {                       \
      EXPECT_EQ(stop_.code, (stop_code));                       \
      EXPECT_EQ(std::string(stop_.what()), std::string(lines)); \
    }                                                           \
  } while (0)

namespace testing_util {

/// The tests' scratch folder.
using ScopedTempDir = ScratchFolder;

/// The lines of `text` with `change` applied, joined again: a damaged copy of a file.
std::string damaged(const std::string& text,
                    const std::function<void(std::vector<std::string>&)>& change);

/// The whole contents of a file ("" when it cannot be read).
std::string read_file(const std::filesystem::path& path);
/// Writes `text` as the whole contents of a file.
void write_file(const std::filesystem::path& path, const std::string& text);
/// Makes a full device (every write fails as on a full disk) at `path`; false where devices
/// cannot be made (only the superuser can). A link to /dev/full would be replaced by the run,
/// not written through.
bool make_full_device(const std::filesystem::path& path);
/// The values of a file in the record layout: everything after its title and frag lines.
std::vector<double> record_values(const std::filesystem::path& path);
/// The folder of the tests' data files.
std::filesystem::path data_dir();

}  // namespace testing_util
