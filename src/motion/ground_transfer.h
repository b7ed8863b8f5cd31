// Transfer functions of the layered ground for a motion given where the half-space crops out.
//
// The wave amplitudes (A, B) of every layer follow from the free surface A1 = B1 = 1 carried
// down by the layer matrices, so (An, Bn) = Q·(1, 1) in the half-space and the outcrop motion is
// 2·An. Dividing by An, never inverting Q, keeps deep, damped grounds accurate: there the
// entries of Q grow like exp(Σ omega·hh·H/Vels) while det Q stays of order one.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "common/settings.h"
#include "layered/layer_matrices.h"

namespace motion {

using Complex = std::complex<double>;

class TransferSpectra;

/// The ground of `layers` (≥ 2, the last the half-space), ready to give its transfer functions
/// at any circular frequency.
class GroundTransfer {
 public:
  explicit GroundTransfer(std::span<const common::Layer> layers);

  int n_layers() const { return static_cast<int>(interfaces_.size()) + 1; }

  /// At circular frequency `omega` [rad/s], per unit displacement (or acceleration) of the
  /// outcrop: top[m] the motion (A + B) at the top of layer m + 1 (top[0] the free surface,
  /// top[nlay − 1] the top of the half-space within the profile), and strain[m] the shear strain
  /// ∂u/∂z at the middle of soil layer m + 1, per unit of the outcrop's displacement in the
  /// length unit of `thickl`. top has nlay elements, strain nlay − 1.
  void at(double omega, std::span<Complex> top, std::span<Complex> strain) const;

  /// The same at the `bins` circular frequencies j·d_omega, j = 0 .. bins − 1, all at once: far
  /// cheaper than `at` bin by bin.
  TransferSpectra spectra(double d_omega, std::size_t bins) const;
  /// The strains alone, bit for bit those of `spectra`: for the many analyses that need no
  /// motion, without the work and memory of the top rows. Its top_times throws.
  TransferSpectra strain_spectra(double d_omega, std::size_t bins) const;

 private:
  template <bool kWithTop>
  TransferSpectra compute(double d_omega, std::size_t bins) const;

  std::vector<layered::InterfaceTerms> interfaces_;
  std::vector<double> thickness_;
  std::vector<Complex> slowness_;  // 1/vc
};

/// The transfer functions of a ground at the frequencies j·d_omega (see GroundTransfer::at),
/// kept as mantissas and powers of two until they are asked for, each times a spectrum.
class TransferSpectra {
 public:
  std::size_t bins() const { return bins_; }

  /// out[j] = top[m] at bin j · weight[j] (weight and out hold bins() values). Throws
  /// std::logic_error on the spectra of GroundTransfer::strain_spectra.
  void top_times(std::size_t m, std::span<const Complex> weight, std::span<Complex> out) const;
  /// out[j] = strain[m] at bin j · weight[j] · factor.
  void strain_times(std::size_t m, std::span<const Complex> weight, std::span<Complex> out,
                    Complex factor = Complex(1.0, 0.0)) const;

 private:
  friend class GroundTransfer;
  TransferSpectra(std::size_t layers, std::size_t bins, bool with_top);

  // One row of bins per layer (real and imaginary parts apart, so the loops vectorise), left
  // uninitialised until filled.
  struct Rows {
    std::unique_ptr<double[]> re, im;
    explicit Rows(std::size_t size) : re(new double[size]), im(new double[size]) {}
  };
  void times(const Rows& rows, std::size_t m, std::span<const Complex> weight,
             std::span<Complex> out, Complex factor, bool with_factor) const;

  std::size_t bins_;
  bool with_top_;
  Rows top_, strain_;
  // The power of two of every layer's row, per bin; empty while all are zero.
  std::vector<int> exponent_;
  Rows per_outcrop_;  // 1/(2·An) of the mantissa An
};

}  // namespace motion
