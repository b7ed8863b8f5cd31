/*
 * Checks how a randomization study is put together from the /rndin/ section of the input text and
 * the command line options. The section's text is first read into item values, the options are
 * parsed apart from it, and resolve_study merges the two into a plan with a first and last
 * realization, or into nothing when neither asks for a study. Refusals are checked by exit status
 * and by a part of their message, because users find the faulty line or option from that wording.
 */
#include "randomize/randomize_input.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <sstream>
#include <string>

#include "common/companion_cli.h"
#include "common/exit_status.h"

namespace randomize {
namespace {

// The example of the README, after the core's own sections (left out: the reader only looks
// from its key on).
constexpr const char* kExample =
    "/rndin/ randomized grounds\n"
    "realizations     30\n"
    "seed             2027\n"
    "layering         toro\n"
    "vs-model         usgs-c\n"
    "vs-truncation    2\n"
    "halfspace-depth  fixed\n"
    "curves           darendeli\n";

// Reads the section alone, without resolving it, so that tests can pair the same items with
// different options.
std::optional<ItemValues> read(const std::string& text) {
  return read_randomize_section(text, run::InputSections(text));
}

// Runs both steps, reading and resolving, so a refusal from either one reaches the caller; with
// the default options the section alone decides.
std::optional<Study> study(const std::string& text, const RandomizeOptions& options = {}) {
  return resolve_study(read(text), options);
}

// Sections on both sides of the example show where reading starts and stops: the 9.81 after
// /motin/ would be refused as an unknown item if it were taken for part of /rndin/.
TEST(RandomizeSection, TheExampleReadsAsItSays) {
  const std::optional<Study> s =
      study(std::string("/dainf/\n1 2 3\n") + kExample + "/motin/\n# not ours\n9.81\n");
  ASSERT_TRUE(s);
  Randomization want;
  want.realizations = 30;
  want.seed = 2027;
  want.layering = ToroLayering{};
  want.velocity = toro_velocity_model("usgs-c");
  want.truncation = 2.0;
  want.curves = true;
  EXPECT_EQ(s->plan, want);
  EXPECT_EQ(s->first, 1);
  EXPECT_EQ(s->last, 30);
  EXPECT_FALSE(study("/dainf/\n1 2 3\n"));  // neither section nor options: no study
}

// Covers layout as well as values: a blank line, a comment, leading spaces and a carriage return
// must not matter. The seed is 2^64 - 1, the largest that fits in 64 bits.
TEST(RandomizeSection, ItemsOfEveryKind) {
  const std::optional<Study> s = study(
      "/rndin/\n\n# comment\n  realizations 5 \r\nseed 18446744073709551615\nlayering toro\n"
      "layering-c1 3\nlayering-c2 5.5\nlayering-c3 1\nvs-sigma 0.2\nvs-rho0 0.5\n"
      "vs-delta 4\nhalfspace-depth lognormal:30,0.2,20,50\n");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->plan.seed, 18446744073709551615ULL);
  EXPECT_EQ(s->plan.layering, (ToroLayering{3.0, 5.5, 1.0}));
  // Without a named model, the parameters that were not given are zero: sigma 0.2, rho0 0.5 and
  // delta 4 come from the section, the other three stay 0.
  EXPECT_EQ(s->plan.velocity, (ToroVelocity{0.2, 0.5, 4.0, 0.0, 0.0, 0.0}));
  // The two extra numbers after the median and spread are the bounds, and giving them is what sets
  // the last member to true.
  EXPECT_EQ(s->plan.halfspace_depth,
            (HalfspaceDepth{DepthLaw::kLognormal, 30.0, 0.2, 20.0, 50.0, true}));
  EXPECT_FALSE(s->plan.curves);
}

// The cases cover values out of range, malformed lines, repeated items and items that conflict.
// Limits are tried just past the edge where it matters: 18446744073709551616 is one more than the
// largest seed.
TEST(RandomizeSection, BadItemsAreRefusedNamingTheLineAndTheItem) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"realizations 0", "realizations of /rndin/ (line 3) takes a whole number from 1 to 100000"},
      {"realizations 2.5", "realizations of /rndin/ (line 3) takes a whole number"},
      {"seed -1", "seed of /rndin/ (line 3) takes a whole number from 0 to"},
      {"seed 18446744073709551616", "seed of /rndin/ (line 3)"},
      {"layering poisson", "layering of /rndin/ (line 3) takes toro or none, not \"poisson\""},
      {"layering-c1 0", "layering-c1 of /rndin/ (line 3) takes a number above 0"},
      {"layering-c3 nan", "layering-c3 of /rndin/ (line 3) takes a number from 0 to 10"},
      {"vs-model usgs-e", "vs-model of /rndin/ (line 3) takes one of geomatrix-ab"},
      {"vs-sigma 4", "vs-sigma of /rndin/ (line 3) takes a number from 0 to 3"},
      {"vs-rho0 1.5", "vs-rho0 of /rndin/ (line 3) takes a number from 0 to 1"},
      {"vs-delta 0", "vs-delta of /rndin/ (line 3) takes a number of metres above 0"},
      {"vs-b -1", "vs-b of /rndin/ (line 3) takes a number from 0 to 10"},
      {"vs-truncation 0.05", "vs-truncation of /rndin/ (line 3) takes 0 or a number from 0.1"},
      {"halfspace-depth uniform:30", "halfspace-depth of /rndin/ (line 3) takes fixed, uniform"},
      {"halfspace-depth uniform:30,20", "takes uniform:LO,HI with 0 < LO < HI <= 100000"},
      {"halfspace-depth normal:30,-1", "takes normal:M,SD with M and SD above 0"},
      {"halfspace-depth normal:30,5,20", "takes fixed, uniform:LO,HI"},
      {"halfspace-depth normal:30,5,50,60", "keeps less than 0.1 % of its draws"},
      {"halfspace-depth lognormal:30,4", "takes lognormal:MED,S"},
      {"halfspace-depth fixed:1", "takes fixed, uniform"},
      {"curves seed", "curves of /rndin/ (line 3) takes darendeli or none"},
      {"depth 30", "line 3 of /rndin/ names no item: \"depth\""},
      {"seed", "seed of /rndin/ (line 3) is not NAME VALUE"},
      {"seed 1 2", "seed of /rndin/ (line 3) is not NAME VALUE"},
      {"realizations 4", "realizations of /rndin/ (line 4) is given before, on line 3"},
      {"vs-model usgs-a\nvs-sigma 0.2",
       "vs-sigma of /rndin/ (line 4) and vs-model (line 3): a named model sets all six"},
      {"vs-rho0 0.5", "vs-rho0 of /rndin/ (line 3) needs vs-sigma or a vs-model"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("/rndin/\n# the case\n") + c.line + "\nrealizations 3\n";
    try {
      study(text);
      ADD_FAILURE() << "not refused: " << c.line;
    } catch (const common::Refusal& refusal) {
      EXPECT_EQ(refusal.status, common::kExitBadInput) << c.line;
      const std::string message = refusal.what();
      EXPECT_NE(message.find(c.message), std::string::npos) << c.line << "\n" << message;
      // Searching backwards from position 0 can only match at the start, so this checks that the
      // message opens with the file's name and the list of faults.
      EXPECT_EQ(message.rfind("vem-yx.idt cannot be used:\n / ", 0), 0u) << message;
    }
  }
  // Without realizations, from the section or the options, there is no study to make.
  try {
    // A seed alone makes the section present but leaves the number of grounds unknown; the message
    // must point to the option that can supply it.
    study("/rndin/\nseed 4\n");
    ADD_FAILURE() << "not refused";
  } catch (const common::Refusal& refusal) {
    EXPECT_EQ(refusal.status, common::kExitBadInput);
    EXPECT_NE(std::string(refusal.what()).find("--realizations"), std::string::npos);
  }
}

// The options as the suite's command line gives them.
RandomizeOptions parsed(const std::vector<std::string>& args) {
  // The options are bound to the struct by reference, so it must outlive the parsing; it is
  // returned only after parse_command_line has filled it.
  CLI::App app{"test", "vem-yx-suite"};
  RandomizeOptions options;
  add_randomize_options(app, options);
  std::ostringstream out;
  common::parse_command_line(app, args, out);
  return options;
}

// Merging goes item by item: what the options do not name keeps the section's value, as the
// uniform half-space depth does in the first case.
TEST(RandomizeOptions, OptionsOverrideTheSection) {
  const std::string section =
      "/rndin/\nrealizations 30\nseed 1\nvs-model usgs-c\nhalfspace-depth uniform:20,40\n";
  // A parameter overrides one of the section's model; a named model all six.
  std::optional<Study> s = resolve_study(
      read(section), parsed({"--seed", "8", "--vs-sigma", "0.2", "--realization-range", "3,7"}));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->plan.seed, 8u);
  ToroVelocity want = *toro_velocity_model("usgs-c");
  // Only sigma changes, from the 0.31 of usgs-c to 0.2; the other five parameters remain those of
  // the section's model.
  want.sigma_ln = 0.2;
  EXPECT_EQ(s->plan.velocity, want);
  EXPECT_EQ(s->plan.halfspace_depth.law, DepthLaw::kUniform);
  EXPECT_EQ(s->first, 3);
  EXPECT_EQ(s->last, 7);
  // An explicit none or fixed must switch off what the section asked for, which differs from
  // leaving the option out.
  s = resolve_study(read(section), parsed({"--vs-model", "none", "--halfspace-depth", "fixed"}));
  EXPECT_FALSE(s->plan.velocity);
  EXPECT_EQ(s->plan.halfspace_depth.law, DepthLaw::kFixed);
  // Options alone make a study.
  s = resolve_study(std::nullopt, parsed({"--realizations", "4", "--layering", "toro"}));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->plan.realizations, 4);
  EXPECT_TRUE(s->plan.layering);
}

// The status tells two kinds of fault apart: options wrong in themselves are usage errors, while a
// range that does not fit the 30 realizations of the section counts as bad input.
TEST(RandomizeOptions, BadOptionsAreRefused) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--seed", "x"}, common::kExitUsage, "--seed: takes a whole number from 0 to"},
      {{"--vs-model", "usgs"}, common::kExitUsage, "--vs-model: takes one of geomatrix-ab"},
      {{"--halfspace-depth", "normal:1"}, common::kExitUsage, "--halfspace-depth: takes fixed"},
      {{"--realization-range", "5,2"}, common::kExitUsage, "takes FIRST,LAST"},
      {{"--vs-model", "usgs-a", "--vs-b", "0.1"}, common::kExitUsage, "--vs-model sets --vs-b"},
      {{"--vs-delta", "2"}, common::kExitUsage, "--vs-delta needs --vs-sigma or a --vs-model"},
      {{"--realization-range", "5,31"},
       common::kExitBadInput,
       "--realization-range 5,31 goes beyond the 30 realizations"},
  };
  for (const auto& c : cases) {
    try {
      // The section is valid and has no velocity model, so each refusal is due to the options, and
      // --vs-delta alone finds no sigma to go with.
      resolve_study(read("/rndin/\nrealizations 30\n"), parsed(c.args));
      ADD_FAILURE() << "not refused: " << c.args[0];
    } catch (const common::Refusal& refusal) {
      EXPECT_EQ(refusal.status, c.status) << c.args[0];
      EXPECT_NE(std::string(refusal.what()).find(c.message), std::string::npos) << refusal.what();
    }
  }
}

// The loop takes the names from the item list itself, so an item added there without a matching
// option in the help fails the test.
TEST(RandomizeOptions, HelpListsEveryOption) {
  CLI::App app{"test", "vem-yx-suite"};
  RandomizeOptions options;
  add_randomize_options(app, options);
  const std::string help = app.help();
  for (std::size_t i = 0; i < kItemCount; ++i)
    EXPECT_NE(help.find("--" + std::string(item_name(static_cast<Item>(i)))), std::string::npos)
        << item_name(static_cast<Item>(i));
  EXPECT_NE(help.find("--realization-range"), std::string::npos);
  EXPECT_NE(help.find("Randomized grounds"), std::string::npos);
}

}  // namespace
}  // namespace randomize
