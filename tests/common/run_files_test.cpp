#include "common/run_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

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

// Lines written before a stop reach the file when it is closed; a file dropped without being
// closed (a fault, a kill) keeps its old contents whole, and no partial file stays beside it.
TEST(OutputFile, NewContentsReplaceTheOldOnlyWhenClosed) {
  ScopedTempDir dir;
  write_file(dir.path() / "closed.frd", "old\n");
  write_file(dir.path() / "dropped.frd", "old\n");
  try {
    common::OutputFile closed, dropped;
    closed.open(dir.path() / "closed.frd");
    dropped.open(dir.path() / "dropped.frd");
    closed << "line\n";
    dropped << "line\n";
    closed.flush();
    dropped.flush();
    EXPECT_EQ(read_file(dir.path() / "closed.frd"), "old\n");
    closed.close();
    throw common::Stop(common::kStopBadInput, "");
  } catch (const common::Stop&) {
  }
  EXPECT_EQ(read_file(dir.path() / "closed.frd"), "line\n");
  EXPECT_EQ(read_file(dir.path() / "dropped.frd"), "old\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++entries;
  EXPECT_EQ(entries, 2);
}

// Small pieces are gathered, large ones and those that fill what is gathered go straight to
// the file behind it: whatever the mix, the file holds the pieces in the order written.
TEST(OutputFile, PiecesOfEverySizeReachTheFileInOrder) {
  constexpr std::size_t kBuffer = 1 << 16;
  const std::vector<std::vector<std::size_t>> cases = {
      {10, 20, 30},
      {kBuffer},
      {kBuffer - 1, 1, 1},
      {100, kBuffer - 100, 5},
      {100, kBuffer - 101, 1, 2},
      {100, kBuffer / 2, 100},
      {kBuffer / 2 - 1, kBuffer / 2 - 1, kBuffer / 2 - 1, kBuffer / 2 + 1},
      {3 * kBuffer + 7, 1, 0, 2 * kBuffer, 1},
  };
  ScopedTempDir dir;
  for (const std::vector<std::size_t>& sizes : cases) {
    std::string expected;
    {
      common::OutputFile file;
      file.open(dir.path() / "pieces.frd");
      for (std::size_t piece = 0; piece < sizes.size(); ++piece) {
        std::string text;
        for (std::size_t i = 0; i < sizes[piece]; ++i)
          text += static_cast<char>('a' + (expected.size() + i + 5 * piece) % 26);
        // Single characters take the stream's one-character path.
        if (text.size() == 1)
          file << text[0];
        else
          file.write(text.data(), static_cast<std::streamsize>(text.size()));
        expected += text;
      }
      file.close();
    }
    EXPECT_EQ(read_file(dir.path() / "pieces.frd"), expected) << testing::PrintToString(sizes);
  }
}

TEST(OutputFile, FaultsNameTheFile) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir.path() / "Ampo-yx.frd");
  common::OutputFile folder;
  EXPECT_STOP(folder.open(dir.path() / "Ampo-yx.frd"), common::kStopFileFault,
              " / Cannot write the run file Ampo-yx.frd /");

  if (testing_util::make_full_device(dir.path() / "Acci-yx.frd")) {
    common::OutputFile full;
    full.open(dir.path() / "Acci-yx.frd");
    full << "a line\n";
    EXPECT_STOP(full.close(), common::kStopFileFault, " / Cannot write the run file Acci-yx.frd /");
  }
}

// Lines up to the limit are read whole; the first line above it ends the reading with the
// file and the line named, however the line is split over the reads; a rewind starts the
// count again.
TEST(InputFile, LinesAboveTheLimitAreRefused) {
  ScopedTempDir dir;
  const std::string at_limit(common::kMaxLineLength, 'a');
  write_file(dir.path() / "text", "first\n" + at_limit + "\n" + at_limit + "b\nlast\n");
  common::InputFile in;
  ASSERT_TRUE(in.open(dir.path() / "text", "text", " / fault /"));
  std::string line;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, at_limit);
    EXPECT_STOP(std::getline(in, line), common::kStopBadInput,
                " / Line 3 of text is longer than 65536 characters /");
    in.clear();
    in.seekg(0);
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
