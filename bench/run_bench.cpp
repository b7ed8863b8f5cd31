// Benchmarks of a whole run: an 8192-point record filtered with a positive bandwidth, a
// 20-layer ground, all run files written; beside it the floor of the program, formatting and
// writing the same files' text without computing it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_case.h"
#include "common/fields.h"
#include "common/run_files.h"
#include "run/run_driver.h"

namespace {

namespace fs = std::filesystem;

using bench_case::RunDirectory;

void BM_whole_run(benchmark::State& state) {
  RunDirectory dir;
  for (auto _ : state) {
    if (run::run_program(dir.path()) != 7777) state.SkipWithError("the run did not end normally");
  }
}
BENCHMARK(BM_whole_run)->Unit(benchmark::kMillisecond);

std::vector<std::vector<double>> numbers_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);) {
    for (char& c : line)
      if (c == ',') c = ' ';
    std::istringstream fields(line);
    std::vector<double> row;
    for (std::string field; fields >> field;) {
      char* end = nullptr;
      const double value = std::strtod(field.c_str(), &end);
      if (*end == '\0') row.push_back(value);
    }
    rows.push_back(row);
  }
  return rows;
}

/// The floor: the numbers of the run's three output files, known beforehand, formatted in
/// their layouts and written to the same files, through the same file layer.
void BM_format_and_write_floor(benchmark::State& state) {
  RunDirectory dir;
  run::run_program(dir.path());
  const auto echo = numbers_of(dir.path() / common::kEchoFileName);
  const auto spectra = numbers_of(dir.path() / common::kSpectrumFileName);
  const auto response = numbers_of(dir.path() / common::kResponseFileName);
  std::string text;
  for (auto _ : state) {
    common::OutputFile files[3];
    files[0].open(dir.path() / common::kEchoFileName);
    files[1].open(dir.path() / common::kSpectrumFileName);
    files[2].open(dir.path() / common::kResponseFileName);
    const std::vector<std::vector<double>>* tables[3] = {&echo, &spectra, &response};
    for (int f = 0; f < 3; ++f) {
      text.clear();
      for (const auto& row : *tables[f]) {
        std::size_t j = 0;
        if (f == 1 && !row.empty()) common::append_i_field(text, static_cast<int>(row[j++]), 5);
        if (f == 2 && row.size() == 7 && row[0] == std::floor(row[0]) && row[0] <= 20)
          common::append_i_field(text, static_cast<int>(row[j++]), 3);
        for (; j < row.size(); ++j) {
          if (f == 1 || (f == 2 && row.size() == 7)) text += ", ";
          common::append_e_field(text, row[j], 15, 7);
        }
        text += '\n';
      }
      files[f] << text;
      files[f].close();
    }
  }
}
BENCHMARK(BM_format_and_write_floor)->Unit(benchmark::kMillisecond);

}  // namespace
