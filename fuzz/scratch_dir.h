// A scratch folder of the fuzz target's own: made once, reused by every input, removed at exit.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/stop.h"
#include "scratch_folder.h"

namespace fuzz {

inline const std::filesystem::path& scratch_dir() {
  // Removed at exit, after the destructors of static objects that may still use it.
  static testing_util::ScratchFolder* const folder = [] {
    std::atexit([] { delete folder; });
    return new testing_util::ScratchFolder("vemyx-fuzz");
  }();
  return folder->path();
}

inline void write_whole_file(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::string read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Stops the fuzzer on a broken promise of the code under test, with the reason on stderr.
[[noreturn]] inline void broken(const char* what) {
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

/// Stops the fuzzer unless a reader's stop is one of its two codes with one console line.
inline void check_reader_stop(const common::Stop& stop) {
  if (stop.code != common::kStopBadInput && stop.code != common::kStopNoData)
    broken("an unexpected stop code");
  const std::string line = stop.what();
  if (line.empty() || line.find('\n') != std::string::npos)
    broken("a stop that is not one console line");
}

}  // namespace fuzz
