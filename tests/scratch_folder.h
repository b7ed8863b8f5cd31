// A fresh folder in the system's temporary folder, removed with everything in it at the end:
// the one scratch folder of the tests, the benchmarks and the fuzz targets.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace testing_util {

class ScratchFolder {
 public:
  /// `prefix` names the folder, so that one left behind (keep()) tells where it came from.
  explicit ScratchFolder(std::string_view prefix = "vemyx-test") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() {
    if (kept_) return;
    std::error_code ignored;
    // A test may have taken the owner's rights away to provoke a fault.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// Leaves the folder in place at the end, for a look by hand.
  void keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

}  // namespace testing_util
