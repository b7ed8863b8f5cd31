#include "motion/real_transform.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "motion/fftw_plans.h"
#include "motion/fftw_wisdom.inc"

namespace motion {
namespace {

namespace plans = fftw_plans;

std::string described(fftw_plan plan) {
  if (plan == nullptr) return "no plan";
  char* text = fftw_sprint_plan(plan);
  std::string described = text;
  std::free(text);
  fftw_destroy_plan(plan);
  return described;
}

// The wisdom recorded at build time must give, without searching, the very plans the planner
// finds when it searches: the same plan is the same arithmetic, so every digit stays.
TEST(RealTransformWisdom, RecordedPlansAreThoseThePlannerFinds) {
  int lengths = 0;
  for (const plans::Wisdom& wisdom : plans::kWisdom) {
    SCOPED_TRACE("length " + std::to_string(wisdom.length));
    const int n = static_cast<int>(wisdom.length);
    double* real = fftw_alloc_real(wisdom.length);
    fftw_complex* bins = fftw_alloc_complex(wisdom.length / 2 + 1);
    fftw_forget_wisdom();
    const std::string forward = described(plans::plan_forward(n, real, bins));
    const std::string inverse = described(plans::plan_inverse(n, bins, real));
    fftw_forget_wisdom();
    ASSERT_EQ(fftw_import_wisdom_from_string(wisdom.text), 1);
    EXPECT_EQ(
        described(fftw_plan_dft_r2c_1d(n, real, bins, plans::kForwardFlags | FFTW_WISDOM_ONLY)),
        forward);
    EXPECT_EQ(
        described(fftw_plan_dft_c2r_1d(n, bins, real, plans::kInverseFlags | FFTW_WISDOM_ONLY)),
        inverse);
    fftw_free(real);
    fftw_free(bins);
    ++lengths;
  }
  fftw_forget_wisdom();
  EXPECT_EQ(lengths, plans::kLastPower - plans::kFirstPower + 1);
}

// A transform of a length the build recorded, and of one it did not, both invert exactly as
// far as rounding allows.
TEST(RealTransformWisdom, TransformsInvertWithAndWithoutRecordedPlans) {
  for (const std::size_t n : {std::size_t{4096}, std::size_t{1000}}) {
    RealTransform transform(n);
    std::vector<double> signal(n);
    for (std::size_t i = 0; i < n; ++i) signal[i] = std::sin(0.37 * i) + 0.1 * (i % 7);
    std::vector<std::complex<double>> spectrum(transform.bins());
    transform.forward(signal, spectrum);
    std::vector<double> back(n);
    transform.inverse(spectrum, back);
    for (std::size_t i = 0; i < n; ++i) ASSERT_NEAR(back[i], signal[i], 1e-12) << n << " " << i;
  }
}

}  // namespace
}  // namespace motion
