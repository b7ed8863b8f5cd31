// The companions' limits beside vem-yx's: the loader takes 2000 layers and records of up to
// 1048576 values, which vem-yx refuses as it always has, naming the companions on standard
// error; and the companions' sections /split/ and /motin/'s second group.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "common/ground.h"
#include "run/load_run.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::ScopedTempDir;
using testing_util::write_file;

/// An input of `nlay` layers (1 m each, 200 m/s, on a half-space of 800 m/s) and ndat `ndat`,
/// with a record file "rec.acc" (frag NS) when `ifrag` is 1, then the lines `extra`.
std::string input(int nlay, int ndat, const std::string& extra = "", int ifrag = 1) {
  std::string text =
      "Companion limits\n/const/\n h\n 9.8 1.0 1.0\n/dainf/\n h\n " + std::to_string(ndat) +
      "\n/tcinf/\n h\n 0.01 0.0\n/niinf/\n h\n 0.5 0.25\n/flinf/\n h\n 0\n h\n 0.0 0.0 20.0\n"
      "/file_frag/\n h\n " +
      std::to_string(ifrag) + "\n h\n               rec.acc\n h\n               NS\n" +
      "/lyinf/\n h\n " + std::to_string(nlay) + "\n h\n";
  for (int k = 1; k < nlay; ++k) text += " " + std::to_string(k) + " 1.0 1.8 72000.0 0.05\n";
  text += " " + std::to_string(nlay) + " 0.0 2.0 1280000.0 0.01\n";
  return text + extra;
}

/// A record of `count` values 1, 2, 3, ...
std::string record(std::size_t count) {
  std::string text = "title\nNS\n";
  for (std::size_t i = 0; i < count; ++i) text += " " + std::to_string(i + 1) + ".0\n";
  return text;
}

struct Ended {
  int status = -1;
  std::string out, err;
};

/// vem-yx itself, run as a process in `dir`.
Ended run_vem_yx(const fs::path& dir) {
  const std::string command =
      "cd '" + dir.string() + "' && '" VEMYX_BINARY "' > out.txt 2> err.txt";
  const int raw = std::system(command.c_str());
  Ended ended;
  if (WIFEXITED(raw)) ended.status = WEXITSTATUS(raw);
  ended.out = read_file(dir / "out.txt");
  ended.err = read_file(dir / "err.txt");
  fs::remove(dir / "out.txt");
  fs::remove(dir / "err.txt");
  return ended;
}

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

TEST(CompanionLimits, TheLoaderTakes2000LayersWhichVemYxRefusesAsBefore) {
  const ScopedTempDir dir;
  write_file(dir.path() / "vem-yx.idt", input(2000, 16));
  write_file(dir.path() / "rec.acc", record(16));
  const run::LoadedRun run = run::load_run(dir.path());
  ASSERT_EQ(run.input.layers.size(), 2000u);
  EXPECT_EQ(run.input.layers[1998].thickness, 1.0);
  EXPECT_EQ(run.input.layers[1999].velocity, 800.0);
  EXPECT_EQ(run.ground.size(), 2000u);
  EXPECT_EQ(run.input_location.layer, 1999u);  // the half-space, as an outcrop motion
  EXPECT_EQ(run.input_location.type, common::InputType::kOutcrop);
  EXPECT_FALSE(run.vem_yx_can_run());
  EXPECT_EQ(run.beyond_vem_yx, "the ground has 2000 layers, vem-yx takes 20");

  const Ended ended = run_vem_yx(dir.path());
  EXPECT_EQ(ended.status, 2);
  EXPECT_EQ(ended.out, " / nlay = 2000 of /layinf/ is above 20 in IDT-file /\n9999\n");
  EXPECT_NE(ended.err.find("vem-yx: the companions (vem-yx-motion, vem-yx-eql, vem-yx-suite) "
                           "take up to 2000 layers.\n"),
            std::string::npos)
      << ended.err;

  // Beyond the companions' limit, and within vem-yx's: as before.
  write_file(dir.path() / "vem-yx.idt", input(2001, 16));
  const auto [status, message] = refusal([&] { run::load_run(dir.path()); });
  EXPECT_EQ(status, common::kExitBadInput);
  EXPECT_NE(message.find(" / nlay = 2001 of /layinf/ is above 2000 in IDT-file /"),
            std::string::npos)
      << message;
  write_file(dir.path() / "vem-yx.idt", input(20, 16));
  EXPECT_TRUE(run::load_run(dir.path()).vem_yx_can_run());
  EXPECT_EQ(run_vem_yx(dir.path()).status, 0);
}

TEST(CompanionLimits, ALongRecordIsReadWholeWhichVemYxRefusesAsBefore) {
  const ScopedTempDir dir;
  write_file(dir.path() / "vem-yx.idt", input(3, 41200));
  write_file(dir.path() / "rec.acc", record(41200));
  const run::LoadedRun run = run::load_run(dir.path());
  ASSERT_EQ(run.record.size(), 65536u);
  EXPECT_EQ(run.settings.n_points, 65536);
  EXPECT_EQ(run.record[41199], 41200.0);
  EXPECT_EQ(run.record[41200], 0.0);
  EXPECT_EQ(run.record.back(), 0.0);
  EXPECT_EQ(run.beyond_vem_yx, "ndat is 41200, vem-yx takes at most 10000");
  // The record as the analysis uses it: vem-yx's filter at that length.
  const std::vector<double> analysed = run::analysed_record(run.settings, run.record);
  ASSERT_EQ(analysed.size(), 65536u);
  for (const double value : analysed) ASSERT_TRUE(std::isfinite(value));

  const Ended ended = run_vem_yx(dir.path());
  EXPECT_EQ(ended.status, 2);
  EXPECT_EQ(ended.out, " / ndat = 41200 of /dainf/ is outside 2..10000 in IDT-file /\n9999\n");
  EXPECT_NE(ended.err.find("vem-yx: the companions (vem-yx-motion, vem-yx-eql, vem-yx-suite) "
                           "take ndat up to 1048576 and records of as many values.\n"),
            std::string::npos)
      << ended.err;

  // Within vem-yx's ndat a record too long for it is refused by both, as vem-yx refuses it.
  write_file(dir.path() / "vem-yx.idt", input(3, 9000));
  write_file(dir.path() / "rec.acc", record(9000));
  const auto [status, message] = refusal([&] { run::load_run(dir.path()); });
  EXPECT_EQ(status, common::kExitBadInput);
  EXPECT_NE(message.find("** Record is too long for the /dainf/ value 9000 **"), std::string::npos)
      << message;
  const Ended too_long = run_vem_yx(dir.path());
  EXPECT_EQ(too_long.status, 2);
  EXPECT_EQ(too_long.out, "** Record is too long for the /dainf/ value 9000 **\n9999\n");
  EXPECT_NE(too_long.err.find("take records of up to 1048576 values, read whole when ndat is "
                              "above 10000.\n"),
            std::string::npos)
      << too_long.err;
}

TEST(CompanionLimits, RecordLengthsWithinAndBeyondVemYxsNdat) {
  struct Case {
    int ndat;
    std::size_t values;  // 0: no record (ifrag 0)
    std::size_t n;       // N as analysed; 0: refused
    const char* refusal;
  };
  const Case cases[] = {
      {16, 5, 8, ""},          // vem-yx's rule: a power of two not above ndat
      {9000, 5000, 8192, ""},  //
      {10000, 8193, 0, "** Record is too long for the /dainf/ value 10000 **"},
      {10001, 8193, 16384, ""},  // above 10000: the power of two at or above the count
      {41200, 41201, 0, "** Record is too long for the /dainf/ value 41200 **"},
      {1048576, 3, 4, ""},
      {1048577, 3, 0, " / ndat = 1048577 of /dainf/ is outside 2..1048576 in IDT-file /"},
      {65536, 0, 65536, ""},  // without a record, ndat zeros
      {41200, 0, 0, " / ndat = 41200 of /dainf/ is not a power of two in IDT-file /"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ndat) + " " + std::to_string(c.values));
    const ScopedTempDir dir;
    write_file(dir.path() / "vem-yx.idt", input(3, c.ndat, "", c.values > 0 ? 1 : 0));
    write_file(dir.path() / "rec.acc", record(c.values));
    if (c.n > 0) {
      EXPECT_EQ(run::load_run(dir.path()).record.size(), c.n);
    } else {
      const auto [status, message] = refusal([&] { run::load_run(dir.path()); });
      EXPECT_EQ(status, common::kExitBadInput);
      EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
    }
  }
}

TEST(CompanionSections, SplitGivesTheComputationalGround) {
  const ScopedTempDir dir;
  write_file(dir.path() / "rec.acc", record(16));
  // 1 m layers of 200 m/s, bound 0.2 · 200 / 100 = 0.4 m: three sublayers each.
  write_file(dir.path() / "vem-yx.idt", input(3, 16, "/split/\n fmax frac\n 100.0 0.2\n"));
  const run::LoadedRun run = run::load_run(dir.path());
  ASSERT_TRUE(run.split);
  EXPECT_EQ(run.split->fmax, 100.0);
  EXPECT_EQ(run.ground.layer, (std::vector<int>{1, 1, 1, 2, 2, 2, 3}));
  EXPECT_EQ(run.input.layers.size(), 3u);  // the layers as given stay as they were
  EXPECT_EQ(run.input_location.layer, 6u);
  EXPECT_TRUE(run.vem_yx_can_run());  // vem-yx reads no /split/
  EXPECT_EQ(run_vem_yx(dir.path()).status, 0);
}

TEST(CompanionSections, BadSplitsAreRefusedWithTheItemNamed) {
  const std::string cannot = " / Cannot read the values of /split/ in IDT-file /";
  const struct {
    const char* values;
    std::string refusal;
  } cases[] = {
      {" 0.0 0.2\n", " / fmax of /split/ is not positive in IDT-file /"},
      {" -5 0.2\n", " / fmax of /split/ is not positive in IDT-file /"},
      {" 25 0\n", " / frac of /split/ is outside (0, 1] in IDT-file /"},
      {" 25 1.01\n", " / frac of /split/ is outside (0, 1] in IDT-file /"},
      {" 25 -0.1\n", " / frac of /split/ is outside (0, 1] in IDT-file /"},
      {" 25 nan\n", cannot},
      {" inf 0.2\n", cannot},
      {" 1e400 0.2\n", cannot},
      {" 25 0.2x\n", cannot},
      {" 25\n", cannot},  // the text ends before frac
      {"", cannot},
      // Bounds of 0.2 mm on 1 m layers: 5000 sublayers a layer, 4 layers.
      {" 1000 0.001\n",
       " / fmax, frac of /split/ split the ground into more than 20000 layers in IDT-file /"},
  };
  const ScopedTempDir dir;
  write_file(dir.path() / "rec.acc", record(16));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values);
    write_file(dir.path() / "vem-yx.idt", input(5, 16, std::string("/split/\n h\n") + c.values));
    const auto [status, message] = refusal([&] { run::load_run(dir.path()); });
    EXPECT_EQ(status, common::kExitBadInput);
    EXPECT_EQ(message, "vem-yx.idt cannot be used:\n" + c.refusal);
  }
}

TEST(CompanionSections, TheSecondGroupOfMotinSaysWhereTheMotionIsGiven) {
  const std::string motin = "/motin/\n accunit\n 0.01\n";
  const std::string split = "/split/\n h\n 100.0 0.2\n";  // three sublayers a layer
  const struct {
    std::string extra;
    std::optional<int> inlay;
    std::size_t layer;  // on the computational ground
    common::InputType type;
  } cases[] = {
      {"", std::nullopt, 3, common::InputType::kOutcrop},
      {motin, std::nullopt, 3, common::InputType::kOutcrop},
      {motin + "\n  \n", std::nullopt, 3, common::InputType::kOutcrop},
      {motin + "/eqlin/\n h\n", std::nullopt, 3, common::InputType::kOutcrop},
      {motin + " inlay intype\n 2 2\n", 2, 1, common::InputType::kWithin},
      {motin + " inlay intype\n 1, 1\n", 1, 0, common::InputType::kOutcrop},
      {motin + " inlay intype\n , 2\n", 4, 3, common::InputType::kWithin},   // inlay nlay
      {motin + " inlay intype\n 3,,\n", 3, 2, common::InputType::kOutcrop},  // intype 1
      {motin + " inlay intype\n 2 2\n" + split, 2, 3, common::InputType::kWithin},
      {motin + " inlay intype\n 4 1\n" + split, 4, 9, common::InputType::kOutcrop},
  };
  const ScopedTempDir dir;
  write_file(dir.path() / "rec.acc", record(16));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    write_file(dir.path() / "vem-yx.idt", input(4, 16, c.extra));
    const run::LoadedRun run = run::load_run(dir.path());
    EXPECT_EQ(run.input_layer, c.inlay);
    EXPECT_EQ(run.input_location.layer, c.layer);
    EXPECT_EQ(run.input_location.type, c.type);
  }
}

TEST(CompanionSections, BadSecondGroupsOfMotinAreRefusedWithTheItemNamed) {
  const std::string cannot = " / Cannot read inlay, intype of /motin/ in IDT-file /";
  const struct {
    const char* group;
    std::string refusal;
  } cases[] = {
      {" 0 1\n", " / inlay = 0 of /motin/ is outside 1..4 in IDT-file /"},
      {" 5 1\n", " / inlay = 5 of /motin/ is outside 1..4 in IDT-file /"},
      {" -1 2\n", " / inlay = -1 of /motin/ is outside 1..4 in IDT-file /"},
      {" 2 0\n", " / intype = 0 of /motin/ is not 1 or 2 in IDT-file /"},
      {" 2 3\n", " / intype = 3 of /motin/ is not 1 or 2 in IDT-file /"},
      {" 2.5 1\n", cannot},
      {" two 1\n", cannot},
      {"", cannot},               // a header line and nothing after it
      {"/eqlin/\n h\n", cannot},  // nor the next section
  };
  const ScopedTempDir dir;
  write_file(dir.path() / "rec.acc", record(16));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    write_file(dir.path() / "vem-yx.idt",
               input(4, 16, std::string("/motin/\n accunit\n 0.01\n inlay intype\n") + c.group));
    const auto [status, message] = refusal([&] { run::load_run(dir.path()); });
    EXPECT_EQ(status, common::kExitBadInput);
    EXPECT_EQ(message, "vem-yx.idt cannot be used:\n" + c.refusal);
  }
}

}  // namespace
