// The one loader of a run folder that every companion reads through.
#include "run/load_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::data_dir;
using testing_util::read_file;
using testing_util::ScopedTempDir;

/// The status and message of the refusal `load` throws.
template <typename Load>
std::pair<int, std::string> refusal(Load load) {
  try {
    load();
  } catch (const common::Refusal& refused) {
    return {refused.status, refused.what()};
  }
  return {common::kExitDone, "not refused"};
}

std::size_t entries(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(LoadRun, ReadsTheInputAndRecordAsTheRunDoesAndWritesNothing) {
  const ScopedTempDir dir;
  for (const char* name : {"vem-yx.idt", "record.acc"})
    fs::copy_file(data_dir() / "input_echo" / name, dir.path() / name);
  const run::LoadedRun loaded = run::load_run(dir.path());
  EXPECT_EQ(loaded.text, read_file(dir.path() / "vem-yx.idt"));
  EXPECT_EQ(loaded.input.layers.size(), 3u);
  // ndat as written, N as analysed: the record zero-filled to a power of two.
  EXPECT_EQ(loaded.input.settings.n_points, 4096);
  EXPECT_EQ(loaded.settings.n_points, 4);
  EXPECT_EQ(loaded.record, (std::vector<double>{0.5, -1.25, 2.0, 0.0}));
  EXPECT_TRUE(loaded.has_record());
  EXPECT_EQ(run::filter_passes(loaded.settings), 2);  // ifinp = 1
  EXPECT_EQ(loaded.sections.key_line("/lyinf/"), 25u);
  EXPECT_EQ(loaded.sections.key_line("/file_f"), 18u);
  EXPECT_FALSE(loaded.section(run::kMotionSection));
  EXPECT_EQ(entries(dir.path()), 2u);
}

TEST(LoadRun, RefusesWhatTheRunRefusesWithItsLinesAndStatus) {
  const ScopedTempDir dir;
  EXPECT_EQ(refusal([&] { run::load_run(dir.path()); }).first, common::kExitBadInput);

  fs::copy_file(data_dir() / "input_echo" / "vem-yx.idt", dir.path() / "vem-yx.idt");
  const auto [status, message] = refusal([&] { run::load_run(dir.path()); });
  EXPECT_EQ(status, common::kExitNoData);
  EXPECT_EQ(message,
            "vem-yx.idt or its record cannot be used (vem-yx stops there with 5555):\n"
            "** Record file cannot be opened: record.acc **");

  // A pipe in the input's place would block a reader for ever: refused as the run refuses it.
  fs::remove(dir.path() / "vem-yx.idt");
  ASSERT_EQ(::mkfifo((dir.path() / "vem-yx.idt").c_str(), 0600), 0);
  EXPECT_EQ(refusal([&] { run::load_run(dir.path()); }).first, common::kExitFileFault);
  EXPECT_EQ(entries(dir.path()), 1u);

  // A huge tail after the sections (here a sparse file of 65 MiB) is refused before it is read.
  fs::remove(dir.path() / "vem-yx.idt");
  fs::copy_file(data_dir() / "input_echo" / "vem-yx.idt", dir.path() / "vem-yx.idt");
  fs::resize_file(dir.path() / "vem-yx.idt", std::uintmax_t{65} << 20);
  const auto [huge_status, huge_message] = refusal([&] { run::load_run(dir.path()); });
  EXPECT_EQ(huge_status, common::kExitBadInput);
  EXPECT_NE(huge_message.find("is larger than 64 MiB"), std::string::npos) << huge_message;
}

TEST(InputSections, FindTheFirstKeyLineOfEachSectionInAnyLineEnds) {
  const std::string text =
      "title /motin/\r\n/motin/\r\n accunit\r\n 0.01\r\n/eqlin/ first\n x\n/eqlin/\n "
      "y\n/file_frag/";
  const run::InputSections sections(text);
  EXPECT_EQ(sections.key_line("/motin/"), 1u);  // not the title, which only holds the key
  EXPECT_EQ(sections.body(text, "/motin/"),
            " accunit\r\n 0.01\r\n/eqlin/ first\n x\n/eqlin/\n y\n/file_frag/");
  EXPECT_EQ(sections.key_line("/eqlin/"), 4u);
  EXPECT_EQ(sections.body(text, "/eqlin/")->substr(0, 3), " x\n");
  EXPECT_EQ(sections.key_line("/file_f"), 8u);
  EXPECT_EQ(sections.body(text, "/file_f"), "");
  EXPECT_FALSE(sections.has("/eqtab/"));
  EXPECT_FALSE(sections.body(text, "/eqtab/"));
}

TEST(AnalysedRecord, FiltersAsOftenAsTheRunDoes) {
  common::Settings settings;
  settings.time_step = 0.01;
  settings.bandwidth = 0.4;
  settings.low_cut = 0.1;
  settings.high_cut = 20.0;
  std::vector<double> record(1024);
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = (i % 7 == 0) ? 1.0 : -0.25;
  settings.ifinp = 0;
  const std::vector<double> once = run::analysed_record(settings, record);
  settings.ifinp = 1;
  const std::vector<double> twice = run::analysed_record(settings, record);
  settings.ifinp = 0;
  EXPECT_EQ(run::analysed_record(settings, once), twice);
  EXPECT_NE(once, twice);
  // A window narrower than the spectrum's step is refused as the run refuses it.
  settings.bandwidth = 0.01;
  EXPECT_EQ(refusal([&] { run::analysed_record(settings, record); }).first, common::kExitWindow);
}

}  // namespace
