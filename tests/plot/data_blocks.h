// The data files of the plots read back: blocks (gnuplot's indices, two blank lines apart) of
// rows of numbers, comment lines left out.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace plot_test {

inline std::vector<std::vector<std::vector<double>>> data_blocks(
    const std::filesystem::path& file) {
  std::vector<std::vector<std::vector<double>>> blocks(1);
  std::istringstream text(testing_util::read_file(file));
  std::string line;
  int blank = 0;
  while (std::getline(text, line)) {
    if (line.empty()) {
      if (++blank == 2 && !blocks.back().empty()) blocks.emplace_back();
      continue;
    }
    blank = 0;
    if (line[0] == '#') continue;
    std::istringstream items(line);
    std::vector<double> row;
    for (double v; items >> v;) row.push_back(v);
    blocks.back().push_back(row);
  }
  if (blocks.back().empty()) blocks.pop_back();
  return blocks;
}

}  // namespace plot_test
