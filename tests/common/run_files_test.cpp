#include "common/run_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "test_util.h"

namespace {

using testing_util::read_file;
using testing_util::ScopedTempDir;
using testing_util::write_file;

TEST(OutputFile, KeepsOldContentsUntilTheFirstWrite) {
  ScopedTempDir dir;
  write_file(dir.path() / "kept.frd", "old contents\nsecond line\n");
  write_file(dir.path() / "written.frd", "old contents that are much longer than the new\n");
  {
    common::OutputFile kept, written, created;
    kept.open(dir.path() / "kept.frd");
    written.open(dir.path() / "written.frd");
    created.open(dir.path() / "created.frd");
    written << "new\n";
    kept.close();
    written.close();
    created.close();
  }
  EXPECT_EQ(read_file(dir.path() / "kept.frd"), "old contents\nsecond line\n");
  EXPECT_EQ(read_file(dir.path() / "written.frd"), "new\n");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "created.frd"));
  EXPECT_EQ(read_file(dir.path() / "created.frd"), "");
}

TEST(OutputFile, LinesWrittenBeforeAStopStay) {
  ScopedTempDir dir;
  try {
    common::OutputFile file;
    file.open(dir.path() / "a.frd");
    file << "line\n";
    throw common::Stop(common::kStopBadInput, "");
  } catch (const common::Stop&) {
  }
  EXPECT_EQ(read_file(dir.path() / "a.frd"), "line\n");
}

TEST(OutputFile, FaultsNameTheFile) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir.path() / "Ampo-yx.frd");
  common::OutputFile folder;
  EXPECT_STOP(folder.open(dir.path() / "Ampo-yx.frd"), common::kStopFileFault,
              " / Cannot write the run file Ampo-yx.frd /");

  if (std::filesystem::exists("/dev/full")) {
    std::filesystem::create_symlink("/dev/full", dir.path() / "Acci-yx.frd");
    common::OutputFile full;
    full.open(dir.path() / "Acci-yx.frd");
    full << "a line\n";
    EXPECT_STOP(full.close(), common::kStopFileFault, " / Cannot write the run file Acci-yx.frd /");
  }
}

TEST(RunFiles, MissingInputIsNotCreated) {
  ScopedTempDir dir;
  {
    common::RunFiles files(dir.path());
    files.close();
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "vem-yx.idt"));
  for (const char* name : {"vem-yx.odt", "Acci-yx.frd", "Ampo-yx.frd"})
    EXPECT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
}

}  // namespace
