#include "randomize/realizations_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/companion_files.h"

namespace randomize {
namespace {

TEST(RealizationsFile, OneRowPerComputationalLayer) {
  // Two realizations, the second with the deviates of its curves; /split/ with fmax 5 Hz and
  // frac 0.25 cuts its 10 m layer of 100 m/s into two of 5 m.
  Realization first;
  first.number = 3;
  first.layers = {{4.0, 1.8, 18000.0, 100.0, 0.05}, {0.0, 2.2, 1.1e6, 700.0, 0.01}};
  Realization second = first;
  second.number = 4;
  second.layers = {{10.0, 1.8, 18000.0, 100.0, 0.05},
                   {0.5, 1.9, 76000.0, 200.0, 0.02},
                   {0.0, 2.2, 1.1e6, 700.0, 0.01}};
  second.eps_g = {0.25, -1.5};
  second.eps_d = {-0.125, 2.0};
  const std::vector<Realization> realizations = {first, second};
  EXPECT_EQ(realizations_csv(realizations, common::Split{5.0, 0.25}),
            "realization,layer,sublayer,depth_top,thickness,vs,density,damping,eps_g,eps_d\n"
            "3,1,1,0,4,100,1.8,0.05,,\n"
            "3,2,1,4,0,700,2.2,0.01,,\n"
            "4,1,1,0,5,100,1.8,0.05,0.25,-0.125\n"
            "4,2,2,5,5,100,1.8,0.05,0.25,-0.125\n"
            "4,3,1,10,0.5,200,1.9,0.02,-1.5,2\n"
            "4,4,1,10.5,0,700,2.2,0.01,,\n");
}

TEST(RealizationsFile, PartsOfAStudyGiveTheWholeFile) {
  // Realizations 1..10 of a study with every generator on, as one part and as the parts 1..4
  // and 5..10 (their rows after the header): the same text.
  Randomization plan;
  plan.realizations = 10;
  plan.seed = 5;
  plan.layering = ToroLayering{};
  plan.velocity = toro_velocity_model("usgs-b");
  plan.truncation = 2.0;
  plan.halfspace_depth = {DepthLaw::kLognormal, 30.0, 0.2, 0.0, 0.0, false};
  plan.curves = true;
  const std::vector<common::Layer> ground = {{8.0, 1.8, 1.8 * 200.0 * 200.0, 200.0, 0.03},
                                             {20.0, 2.0, 2.0 * 400.0 * 400.0, 400.0, 0.02},
                                             {0.0, 2.3, 2.3 * 900.0 * 900.0, 900.0, 0.01}};
  const std::optional<common::Split> split = common::Split{10.0, 0.5};
  const std::string whole = realizations_csv(draw_realizations(ground, plan, 1, 10), split);
  const std::size_t header = common::kRealizationsHeader.size() + 1;
  const std::string first = realizations_csv(draw_realizations(ground, plan, 1, 4), split);
  const std::string second = realizations_csv(draw_realizations(ground, plan, 5, 10), split);
  EXPECT_EQ(whole, first + second.substr(header));
  EXPECT_NE(whole.find("\n10,"), std::string::npos);
}

}  // namespace
}  // namespace randomize
