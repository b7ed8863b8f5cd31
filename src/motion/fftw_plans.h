// The one way this toolkit's real transforms are planned, shared by RealTransform and the
// build-time program that records the plans' wisdom (fftw_wisdom_table.cpp), so that both ask
// FFTW the same questions.
#pragma once

#include <fftw3.h>

namespace motion::fftw_plans {

// Estimated plans: measuring would cost more than the few transforms a run makes, and its
// choice could vary from run to run.
inline constexpr unsigned kForwardFlags = FFTW_ESTIMATE;
inline constexpr unsigned kInverseFlags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;

/// Lengths whose wisdom is recorded at build time: the powers of two from 2^kFirstPower to
/// 2^kLastPower (the padded lengths of every record up to 2^19 values).
inline constexpr int kFirstPower = 4;
inline constexpr int kLastPower = 21;

/// `extra`: FFTW_WISDOM_ONLY to have a plan only from what the planner knows (no search), as
/// the same plan it would find; 0 otherwise.
inline fftw_plan plan_forward(int length, double* real, fftw_complex* bins, unsigned extra = 0) {
  return fftw_plan_dft_r2c_1d(length, real, bins, kForwardFlags | extra);
}

inline fftw_plan plan_inverse(int length, fftw_complex* bins, double* real, unsigned extra = 0) {
  return fftw_plan_dft_c2r_1d(length, bins, real, kInverseFlags | extra);
}

}  // namespace motion::fftw_plans
