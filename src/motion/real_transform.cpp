#include "motion/real_transform.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>
#include <new>

#include "motion/fftw_plans.h"
#include "motion/fftw_wisdom.inc"

namespace motion {

namespace {

// FFTW keeps its planner's state in the library: the one lock its documentation asks for.
std::mutex& planner_lock() {
  static std::mutex lock;
  return lock;
}

// The planner told the plans of this length, when the build recorded them: it then builds
// them without searching. Importing the same wisdom again changes nothing, and wisdom that
// does not fit this FFTW (another version, a codelet this processor lacks) is refused whole,
// after which the planner searches as it would have.
void recall_plans(std::size_t n) {
  for (const fftw_plans::Wisdom& wisdom : fftw_plans::kWisdom) {
    if (wisdom.length == n) {
      fftw_import_wisdom_from_string(wisdom.text);
      return;
    }
  }
}

}  // namespace

RealTransform::RealTransform(std::size_t n) : n_(n) {
  const std::lock_guard<std::mutex> guard(planner_lock());
  real_ = static_cast<double*>(fftw_malloc(sizeof(double) * n));
  complex_ =
      static_cast<std::complex<double>*>(fftw_malloc(sizeof(std::complex<double>) * (n / 2 + 1)));
  if (real_ == nullptr || complex_ == nullptr) {
    fftw_free(real_);
    fftw_free(complex_);
    throw std::bad_alloc();
  }
  forward_plan_ = nullptr;
  inverse_plan_ = nullptr;
}

RealTransform::~RealTransform() {
  const std::lock_guard<std::mutex> guard(planner_lock());
  if (forward_plan_ != nullptr) fftw_destroy_plan(static_cast<fftw_plan>(forward_plan_));
  if (inverse_plan_ != nullptr) fftw_destroy_plan(static_cast<fftw_plan>(inverse_plan_));
  fftw_free(real_);
  fftw_free(complex_);
}

// Each direction is planned when first used: planning costs as much as several transforms, and
// many lengths are only ever transformed one way. The planner is first asked for what it
// knows (the other direction, or another thread, may have recalled this length's plans); only
// then is the recorded wisdom imported, once, and the plan made.
void RealTransform::plan(bool forward) {
  const std::lock_guard<std::mutex> guard(planner_lock());
  auto* bins = reinterpret_cast<fftw_complex*>(complex_);
  const int length = static_cast<int>(n_);
  void*& made = forward ? forward_plan_ : inverse_plan_;
  if (made != nullptr) return;
  const auto plan_with = [&](unsigned extra) -> void* {
    return forward ? fftw_plans::plan_forward(length, real_, bins, extra)
                   : fftw_plans::plan_inverse(length, bins, real_, extra);
  };
  made = plan_with(FFTW_WISDOM_ONLY);
  if (made != nullptr) return;
  recall_plans(n_);
  made = plan_with(0);
}

void RealTransform::forward(std::span<const double> signal,
                            std::span<std::complex<double>> spectrum) {
  if (forward_plan_ == nullptr) plan(true);
  const std::size_t used = std::min(signal.size(), n_);
  std::copy_n(signal.begin(), used, real_);
  std::fill(real_ + used, real_ + n_, 0.0);
  fftw_execute(static_cast<fftw_plan>(forward_plan_));
  std::copy_n(complex_, std::min(spectrum.size(), bins()), spectrum.begin());
}

void RealTransform::inverse(std::span<const std::complex<double>> spectrum,
                            std::span<double> signal) {
  if (inverse_plan_ == nullptr) plan(false);
  std::copy_n(spectrum.begin(), std::min(spectrum.size(), bins()), complex_);
  std::fill(complex_ + std::min(spectrum.size(), bins()), complex_ + bins(),
            std::complex<double>(0.0, 0.0));
  fftw_execute(static_cast<fftw_plan>(inverse_plan_));
  const double scale = 1.0 / static_cast<double>(n_);
  const std::size_t used = std::min(signal.size(), n_);
  for (std::size_t i = 0; i < used; ++i) signal[i] = real_[i] * scale;
}

void RealTransform::inverse_in_place() {
  if (inverse_plan_ == nullptr) plan(false);
  fftw_execute(static_cast<fftw_plan>(inverse_plan_));
}

}  // namespace motion
