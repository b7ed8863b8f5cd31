// Transfer functions of the layered ground for a motion given at the top of any layer, as the
// motion where that layer would crop out or as the motion within the profile.
//
// The wave amplitudes (A, B) of every layer follow from the free surface A1 = B1 = 1 carried
// down by the layer matrices, so (Ak, Bk) = Q·(1, 1) at the top of layer k: the outcrop motion
// there is 2·Ak, the motion within the profile Ak + Bk. Dividing by that, never inverting Q,
// keeps deep, damped grounds accurate: there the entries of Q grow like exp(Σ omega·hh·H/Vels)
// while det Q stays of order one.
#pragma once

#include <complex>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/ground.h"
#include "common/settings.h"
#include "layered/layer_matrices.h"

namespace motion {

using Complex = std::complex<double>;

class TransferSpectra;

/// The complex modulus G*/G of a layer of damping ratio `damping` (hh) in the form `modulus`.
Complex modulus_factor(common::ComplexModulus modulus, double damping);

/// The ground's model beyond its layers: the form of the complex modulus and where the input
/// motion is given (by default the outcrop motion of the half-space, as vem-yx takes it).
struct GroundModel {
  common::ComplexModulus modulus = common::ComplexModulus::kSeed;
  /// The input's layer; none: the half-space.
  std::optional<common::InputLocation> input;
};

/// One layer's transfer functions over every bin, as GroundTransfer::sweep gives them: `top`
/// the motion at the top of the layer (empty when not asked for), `strain` the strain at its
/// middle (empty for the half-space), both per unit of the input motion.
using LayerRows = std::function<void(std::size_t layer, std::span<const Complex> top,
                                     std::span<const Complex> strain)>;

/// The ground of `layers` (≥ 2, the last the half-space), ready to give its transfer functions
/// at any circular frequency.
class GroundTransfer {
 public:
  explicit GroundTransfer(std::span<const common::Layer> layers, const GroundModel& model = {});

  int n_layers() const { return static_cast<int>(interfaces_.size()) + 1; }

  /// At circular frequency `omega` [rad/s], per unit displacement (or acceleration) of the
  /// input: top[m] the motion (A + B) at the top of layer m + 1 (top[0] the free surface,
  /// top[nlay − 1] the top of the half-space within the profile), and strain[m] the shear strain
  /// ∂u/∂z at the middle of soil layer m + 1, per unit of the input's displacement in the
  /// length unit of `thickl`. top has nlay elements, strain nlay − 1.
  void at(double omega, std::span<Complex> top, std::span<Complex> strain) const;

  /// The transfer functions at the `bins` circular frequencies j·d_omega, handed to `rows` one
  /// layer at a time from the surface down, without holding more than a few rows: for grounds
  /// of thousands of layers. The rows are those of spectra(), bit for bit.
  /// `input_top`, when given, receives first the motion within the ground at the top of the
  /// input's layer (1 for a motion given within, A/(2·A) + B/(2·A) for an outcrop motion): what
  /// relative motions are taken against. With `first_bin` the rows hold the bins first_bin ..
  /// first_bin + bins − 1 alone, for a piece of a spectrum far from zero frequency (equal to
  /// those of the whole spectrum to rounding).
  void sweep(double d_omega, std::size_t bins, bool with_top, const LayerRows& rows,
             std::vector<Complex>* input_top = nullptr, std::size_t first_bin = 0) const;

  /// The layer at whose top the input is given (0-based).
  std::size_t input_layer() const { return input_layer_; }

  /// The complex modulus G* of soil layer `m` (0-based).
  Complex modulus(std::size_t m) const { return modulus_[m]; }

  /// The same at the `bins` circular frequencies j·d_omega, j = first_bin .. first_bin + bins −
  /// 1, all at once: far cheaper than `at` bin by bin.
  TransferSpectra spectra(double d_omega, std::size_t bins, std::size_t first_bin = 0) const;
  /// The strains alone, bit for bit those of `spectra`: for the many analyses that need no
  /// motion, without the work and memory of the top rows. Its top_times throws.
  TransferSpectra strain_spectra(double d_omega, std::size_t bins, std::size_t first_bin = 0) const;

 private:
  TransferSpectra compute(double d_omega, std::size_t bins, bool with_top,
                          std::size_t first_bin) const;

  std::vector<layered::InterfaceTerms> interfaces_;
  std::vector<double> thickness_;
  std::vector<Complex> slowness_;  // 1/vc
  std::vector<Complex> modulus_;   // G*
  std::size_t input_layer_;
  common::InputType input_type_;
};

/// The transfer functions of a ground at the frequencies j·d_omega (see GroundTransfer::at),
/// all layers held at once, each given times a spectrum.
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

  void times(const std::vector<Complex>& rows, std::size_t m, std::span<const Complex> weight,
             std::span<Complex> out, Complex factor, bool with_factor) const;

  std::size_t bins_;
  bool with_top_;
  std::vector<Complex> top_, strain_;  // one row of bins per layer
};

}  // namespace motion
