// The options of where the motion is given and of the complex modulus: one definition for
// the programs, and how they combine with /motin/.
#include "motion/ground_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::write_file;

/// The overrides `args` give, or the refusal's status when the command line is refused.
struct Parsed {
  motion::GroundOverrides overrides;
  int status = common::kExitDone;
  std::string message;
};

Parsed parse(const std::vector<std::string>& args) {
  CLI::App app{"test", "vem-yx-test"};
  Parsed parsed;
  motion::add_ground_options(app, parsed.overrides);
  std::ostringstream out;
  try {
    common::parse_command_line(app, args, out);
  } catch (const common::Refusal& refusal) {
    parsed.status = refusal.status;
    parsed.message = refusal.what();
  }
  return parsed;
}

TEST(GroundOptions, TheCommandLineGivesEachOverride) {
  const Parsed none = parse({});
  EXPECT_FALSE(none.overrides.input_layer);
  EXPECT_FALSE(none.overrides.input_type);
  EXPECT_EQ(none.overrides.complex_modulus, common::ComplexModulus::kSeed);

  const Parsed all =
      parse({"--input-layer", "3", "--input-type", "within", "--complex-modulus", "dormieux"});
  ASSERT_EQ(all.status, common::kExitDone) << all.message;
  EXPECT_EQ(all.overrides.input_layer, 3);
  EXPECT_EQ(all.overrides.input_type, common::InputType::kWithin);
  EXPECT_EQ(all.overrides.complex_modulus, common::ComplexModulus::kDormieux);
  EXPECT_EQ(parse({"--input-type", "outcrop"}).overrides.input_type, common::InputType::kOutcrop);
  EXPECT_EQ(parse({"--complex-modulus", "kramer"}).overrides.complex_modulus,
            common::ComplexModulus::kKramer);

  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--input-layer", "0"},
                                             {"--input-layer", "2001"},
                                             {"--input-layer", "2.5"},
                                             {"--input-type", "borehole"},
                                             {"--complex-modulus", "Seed"},
                                             {"--input-layer"}}) {
    const Parsed refused = parse(bad);
    EXPECT_EQ(refused.status, common::kExitUsage) << bad[0];
    EXPECT_NE(refused.message.find(bad[0]), std::string::npos) << refused.message;
  }
}

TEST(GroundOptions, OverridesTakeThePlaceOfMotinOnTheComputationalGround) {
  const testing_util::ScopedTempDir dir;
  write_file(dir.path() / "rec.acc", "title\nNS\n 1.0\n 2.0\n");
  // Three layers of 1 m at 200 m/s split in three (bound 0.4 m) on a half-space; /motin/
  // gives the top of layer 2 as a motion within.
  write_file(dir.path() / "vem-yx.idt",
             "t\n/const/\n h\n 9.8 1 1\n/dainf/\n h\n 16\n/tcinf/\n h\n 0.01 0\n/niinf/\n h\n"
             " 0.5 0.25\n/flinf/\n h\n 0\n h\n 0 0 20\n/file_frag/\n h\n 1\n h\n"
             "               rec.acc\n h\n               NS\n/lyinf/\n h\n 4\n h\n"
             " 1 1.0 1.8 72000 0.05\n 2 1.0 1.8 72000 0.05\n 3 1.0 1.8 72000 0.05\n"
             " 4 0.0 2.0 1280000 0.01\n/split/\n h\n 100 0.2\n"
             "/motin/\n h\n 0.01\n h\n 2 2\n");
  const run::LoadedRun run = run::load_run(dir.path());
  const auto kSeed = common::ComplexModulus::kSeed;
  const motion::GroundChoice section =
      motion::resolve_ground(run, std::nullopt, std::nullopt, kSeed);
  EXPECT_EQ(section.location.layer, 3u);
  EXPECT_EQ(section.location.type, common::InputType::kWithin);
  const motion::GroundChoice layer = motion::resolve_ground(run, 4, std::nullopt, kSeed);
  EXPECT_EQ(layer.location.layer, 9u);
  EXPECT_EQ(layer.location.type, common::InputType::kWithin);
  const motion::GroundChoice type = motion::resolve_ground(
      run, std::nullopt, common::InputType::kOutcrop, common::ComplexModulus::kKramer);
  EXPECT_EQ(type.location.layer, 3u);
  EXPECT_EQ(type.location.type, common::InputType::kOutcrop);
  EXPECT_EQ(type.complex_modulus, common::ComplexModulus::kKramer);
  try {
    motion::resolve_ground(run, 5, std::nullopt, kSeed);
    ADD_FAILURE() << "--input-layer 5 taken for a ground of 4 layers";
  } catch (const common::Refusal& refusal) {
    EXPECT_EQ(refusal.status, common::kExitUsage);
    EXPECT_NE(std::string(refusal.what()).find("--input-layer 5: the ground of "),
              std::string::npos)
        << refusal.what();
  }
}

}  // namespace
