// Real-to-complex transforms of any length and back, through FFTW (Frigo and Johnson, 2005).
//
// Conventions: forward X[j] = sum over n of x[n]·exp(−2πi·j·n/N), unscaled, j = 0..N/2; inverse
// x[n] = (1/N)·(X[0] + 2·Re sum over 0 < j < N/2 of X[j]·exp(2πi·j·n/N) + X[N/2]·(−1)^n) for even
// N, so inverse(forward(x)) = x. Bin j carries the frequency j/(N·tint), with the time factor
// exp(i·omega·t) of the layer matrices.
#pragma once

#include <complex>
#include <cstddef>
#include <map>
#include <memory>
#include <span>

namespace motion {

/// Plans for both directions of one length, each made when first used, with their own aligned
/// buffers. FFTW's planner is not thread-safe, so plans are made and destroyed under one lock;
/// executing them is safe from several threads at once (each RealTransform is used by one
/// thread at a time).
class RealTransform {
 public:
  explicit RealTransform(std::size_t n);
  ~RealTransform();
  RealTransform(const RealTransform&) = delete;
  RealTransform& operator=(const RealTransform&) = delete;

  std::size_t size() const { return n_; }
  std::size_t bins() const { return n_ / 2 + 1; }

  /// The N/2 + 1 bins of `signal` (at most N values, zero-filled to N).
  void forward(std::span<const double> signal, std::span<std::complex<double>> spectrum);
  /// The first signal.size() (≤ N) values of the inverse of `spectrum` (N/2 + 1 bins).
  void inverse(std::span<const std::complex<double>> spectrum, std::span<double> signal);
  /// The inverse without copies: the N/2 + 1 bins are put in spectrum_buffer(), and after
  /// inverse_in_place() signal_buffer() holds N times the inverse (unscaled). The bins are used
  /// up.
  std::span<std::complex<double>> spectrum_buffer() { return {complex_, bins()}; }
  std::span<const double> signal_buffer() const { return {real_, n_}; }
  void inverse_in_place();

 private:
  void plan(bool forward);

  std::size_t n_;
  double* real_;
  std::complex<double>* complex_;
  void* forward_plan_;
  void* inverse_plan_;
};

/// Transforms by length, each planned once when first asked for: planning a long transform
/// costs as much as running it several times, so the motions of one run share them.
class TransformCache {
 public:
  RealTransform& operator()(std::size_t n) {
    std::unique_ptr<RealTransform>& slot = transforms_[n];
    if (!slot) slot = std::make_unique<RealTransform>(n);
    return *slot;
  }

 private:
  std::map<std::size_t, std::unique_ptr<RealTransform>> transforms_;
};

}  // namespace motion
