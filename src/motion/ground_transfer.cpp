#include "motion/ground_transfer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace motion {

namespace {

// Bins between exact half-layer factors: within a block each is the block's own factor times
// an exact factor of the bin's offset, so no rounding builds up along the frequencies.
constexpr std::size_t kFactorBlock = 64;

// Beyond this a layer's amplitudes are brought back by a power of two.
constexpr double kRescaleAbove = 0x1p256;

// Whether |x| may exceed kRescaleAbove: kBeyondRescale set for every biased exponent above
// that of kRescaleAbove (infinities and NaNs included), in integer operations only, so that a
// loop can OR them together without a branch and still vectorise.
constexpr std::uint64_t kBeyondRescale = std::uint64_t{1} << 11;
inline std::uint64_t beyond_rescale(double x) {
  const std::uint64_t biased_exponent = (std::bit_cast<std::uint64_t>(x) >> 52) & 0x7ff;
  return biased_exponent + (kBeyondRescale - (1023 + 256));
}

// exp(±i·kc·H/2) at circular frequency omega, kc = omega·slowness: the half-layer factors.
struct HalfFactors {
  double up_re, up_im, down_re, down_im;
};

HalfFactors half_factors(double omega, Complex slowness, double thickness) {
  const Complex wave_number = omega * slowness;  // kc
  const Complex half_phase = wave_number * (0.5 * thickness);
  const double grow = std::exp(-half_phase.imag());
  const double turn_cos = std::cos(half_phase.real()), turn_sin = std::sin(half_phase.real());
  return {grow * turn_cos, grow * turn_sin, turn_cos / grow, -turn_sin / grow};
}

// The frequency-independent terms of one layer and the interface below it.
struct LayerTerms {
  double alpha_re, alpha_im, slowness_re, slowness_im;
};

// One layer's step for `count` bins: from the half-layer factors and the amplitudes (A, B) at
// its top, the motion there (when kWithTop) and the strain at its middle, and (A, B) at its
// bottom in place. Plain real arithmetic on separate arrays, so that the compiler can vectorise
// it. Returns whether a part of A or B may lie beyond kRescaleAbove.
template <bool kWithTop, bool kWithStrain = true>
bool layer_step(std::size_t count, const LayerTerms& t, const double* __restrict omega,
                const double* __restrict half_up_re, const double* __restrict half_up_im,
                const double* __restrict half_down_re, const double* __restrict half_down_im,
                double* __restrict a_re, double* __restrict a_im, double* __restrict b_re,
                double* __restrict b_im, double* __restrict top_re, double* __restrict top_im,
                double* __restrict strain_re, double* __restrict strain_im) {
  std::uint64_t large = 0;
  for (std::size_t j = 0; j < count; ++j) {
    const double ar = a_re[j], ai = a_im[j], br = b_re[j], bi = b_im[j];
    const double hur = half_up_re[j], hui = half_up_im[j];
    const double hdr = half_down_re[j], hdi = half_down_im[j];
    if constexpr (kWithTop) {
      top_re[j] = ar + br;
      top_im[j] = ai + bi;
    }
    // A·exp(i·kc·H/2) and B·exp(−i·kc·H/2) at the middle give the strain there, and once more
    // turned, the waves at the bottom.
    const double mar = ar * hur - ai * hui, mai = ar * hui + ai * hur;
    const double mbr = br * hdr - bi * hdi, mbi = br * hdi + bi * hdr;
    // i·kc, kc = omega·slowness
    if constexpr (kWithStrain) {
      const double ikr = -(omega[j] * t.slowness_im), iki = omega[j] * t.slowness_re;
      const double wr = mar - mbr, wi = mai - mbi;
      strain_re[j] = ikr * wr - iki * wi;
      strain_im[j] = ikr * wi + iki * wr;
    }
    const double pr = mar * hur - mai * hui, pi = mar * hui + mai * hur;
    const double qr = mbr * hdr - mbi * hdi, qi = mbr * hdi + mbi * hdr;
    // The interface: A' = ((P + Q) + alpha·(P − Q))/2, B' = ((P + Q) − alpha·(P − Q))/2, the
    // layer matrix's (1 ± alpha)/2 gathered so that it costs one product.
    const double sr = pr + qr, si = pi + qi, dr = pr - qr, di = pi - qi;
    const double er = t.alpha_re * dr - t.alpha_im * di, ei = t.alpha_re * di + t.alpha_im * dr;
    const double nar = 0.5 * (sr + er), nai = 0.5 * (si + ei);
    const double nbr = 0.5 * (sr - er), nbi = 0.5 * (si - ei);
    a_re[j] = nar;
    a_im[j] = nai;
    b_re[j] = nbr;
    b_im[j] = nbi;
    large |= beyond_rescale(nar) | beyond_rescale(nai) | beyond_rescale(nbr) | beyond_rescale(nbi);
  }
  return (large & kBeyondRescale) != 0;
}

}  // namespace

Complex modulus_factor(common::ComplexModulus modulus, double damping) {
  switch (modulus) {
    case common::ComplexModulus::kKramer:
      return Complex(1.0 - damping * damping, 2.0 * damping);
    case common::ComplexModulus::kDormieux:
      // Its real part is that of a modulus whose |G*| is G; beyond hh = 0.5 there is none.
      return Complex(damping <= 0.5 ? std::sqrt(1.0 - 4.0 * damping * damping) : std::nan(""),
                     2.0 * damping);
    case common::ComplexModulus::kSeed:
      break;
  }
  return Complex(1.0, 2.0 * damping);
}

GroundTransfer::GroundTransfer(std::span<const common::Layer> layers, const GroundModel& model)
    : input_layer_(model.input ? model.input->layer : layers.size() - 1),
      input_type_(model.input ? model.input->type : common::InputType::kOutcrop) {
  if (input_layer_ >= layers.size())
    throw std::invalid_argument("the input motion's layer lies below the ground");
  for (std::size_t k = 0; k + 1 < layers.size(); ++k) {
    if (model.modulus == common::ComplexModulus::kSeed) {
      // As the layer matrices of vem-yx form them, so that both give the same digits.
      interfaces_.push_back(layered::interface_terms(layers, k));
    } else {
      const common::Layer& above = layers[k];
      const common::Layer& below = layers[k + 1];
      const Complex upper =
          std::sqrt(modulus_factor(model.modulus, above.damping_ratio)) * above.velocity;
      const Complex lower =
          std::sqrt(modulus_factor(model.modulus, below.damping_ratio)) * below.velocity;
      const Complex alpha = (above.density * upper) / (below.density * lower);
      const Complex half = Complex(1.0, 0.0) / Complex(2.0, 0.0);
      interfaces_.push_back(
          {upper, (Complex(1.0, 0.0) + alpha) * half, (Complex(1.0, 0.0) - alpha) * half});
    }
    thickness_.push_back(layers[k].thickness);
    slowness_.push_back(Complex(1.0, 0.0) / interfaces_.back().velocity);
    modulus_.push_back(layers[k].modulus * modulus_factor(model.modulus, layers[k].damping_ratio));
  }
}

namespace {

// The amplitudes (A, B) of every bin from the free surface down, one layer a step; each pair is
// kept as a mantissa pair and a power of two, so that no product overflows however deep and
// damped the ground.
class Descent {
 public:
  /// The bins first_bin .. first_bin + bins − 1 of the step d_omega.
  Descent(double d_omega, std::size_t bins, std::size_t first_bin = 0)
      : d_omega_(d_omega),
        bins_(bins),
        first_bin_(first_bin),
        a_re_(bins, 1.0),
        a_im_(bins, 0.0),
        b_re_(bins, 1.0),
        b_im_(bins, 0.0),
        omegas_(bins) {
    for (std::size_t j = 0; j < bins; ++j)
      omegas_[j] = static_cast<double>(first_bin + j) * d_omega;
  }

  const std::vector<double>& a_re() const { return a_re_; }
  const std::vector<double>& a_im() const { return a_im_; }
  const std::vector<double>& b_re() const { return b_re_; }
  const std::vector<double>& b_im() const { return b_im_; }
  /// The power of two of every bin; empty while all are zero.
  const std::vector<int>& exponent() const { return exponent_; }

  /// Crosses one layer: the motion at its top (when top_re is given) and the strain at its
  /// middle (when strain_re is given) into the arrays given, (A, B) at its bottom in place.
  void cross(const layered::InterfaceTerms& terms, Complex slowness, double thickness,
             double* top_re, double* top_im, double* strain_re, double* strain_im) {
    // alpha, the impedance ratio of the layer to the one below, as (1 + alpha)/2 − (1 − alpha)/2:
    // off from it by a rounding of 1, as the terms themselves are.
    const Complex alpha = terms.half_sum - terms.half_difference;
    const LayerTerms layer_terms = {alpha.real(), alpha.imag(), slowness.real(), slowness.imag()};
    const std::size_t table_size = std::min(bins_, kFactorBlock);
    for (std::size_t i = 0; i < table_size; ++i) {
      const HalfFactors f = half_factors(static_cast<double>(i) * d_omega_, slowness, thickness);
      offset_up_re_[i] = f.up_re;
      offset_up_im_[i] = f.up_im;
      offset_down_re_[i] = f.down_re;
      offset_down_im_[i] = f.down_im;
    }
    bool large = false;
    for (std::size_t block = 0; block < bins_; block += kFactorBlock) {
      const std::size_t count = std::min(kFactorBlock, bins_ - block);
      if (block == 0 && first_bin_ == 0) {
        std::copy_n(offset_up_re_, count, up_re_);
        std::copy_n(offset_up_im_, count, up_im_);
        std::copy_n(offset_down_re_, count, down_re_);
        std::copy_n(offset_down_im_, count, down_im_);
      } else {
        const HalfFactors base =
            half_factors(static_cast<double>(first_bin_ + block) * d_omega_, slowness, thickness);
        for (std::size_t i = 0; i < count; ++i) {
          up_re_[i] = base.up_re * offset_up_re_[i] - base.up_im * offset_up_im_[i];
          up_im_[i] = base.up_re * offset_up_im_[i] + base.up_im * offset_up_re_[i];
          down_re_[i] = base.down_re * offset_down_re_[i] - base.down_im * offset_down_im_[i];
          down_im_[i] = base.down_re * offset_down_im_[i] + base.down_im * offset_down_re_[i];
        }
      }
      const auto at = [block](double* row) { return row ? row + block : nullptr; };
      double* const a_re = a_re_.data() + block;
      double* const a_im = a_im_.data() + block;
      double* const b_re = b_re_.data() + block;
      double* const b_im = b_im_.data() + block;
      const double* const omegas = omegas_.data() + block;
      if (strain_re == nullptr)
        large |=
            layer_step<false, false>(count, layer_terms, omegas, up_re_, up_im_, down_re_, down_im_,
                                     a_re, a_im, b_re, b_im, nullptr, nullptr, nullptr, nullptr);
      else if (top_re != nullptr)
        large |= layer_step<true>(count, layer_terms, omegas, up_re_, up_im_, down_re_, down_im_,
                                  a_re, a_im, b_re, b_im, at(top_re), at(top_im), at(strain_re),
                                  at(strain_im));
      else
        large |=
            layer_step<false>(count, layer_terms, omegas, up_re_, up_im_, down_re_, down_im_, a_re,
                              a_im, b_re, b_im, nullptr, nullptr, at(strain_re), at(strain_im));
    }
    if (large) rescale();
  }

 private:
  void rescale() {
    for (std::size_t j = 0; j < bins_; ++j) {
      const double largest = std::max(
          {std::abs(a_re_[j]), std::abs(a_im_[j]), std::abs(b_re_[j]), std::abs(b_im_[j])});
      if (largest > kRescaleAbove && std::isfinite(largest)) {
        if (exponent_.empty()) exponent_.assign(bins_, 0);
        const int shift = std::ilogb(largest);
        a_re_[j] = std::ldexp(a_re_[j], -shift);
        a_im_[j] = std::ldexp(a_im_[j], -shift);
        b_re_[j] = std::ldexp(b_re_[j], -shift);
        b_im_[j] = std::ldexp(b_im_[j], -shift);
        exponent_[j] += shift;
      }
    }
  }

  double d_omega_;
  std::size_t bins_;
  std::size_t first_bin_;
  std::vector<double> a_re_, a_im_, b_re_, b_im_;
  std::vector<int> exponent_;
  std::vector<double> omegas_;
  double offset_up_re_[kFactorBlock], offset_up_im_[kFactorBlock], offset_down_re_[kFactorBlock],
      offset_down_im_[kFactorBlock];
  double up_re_[kFactorBlock], up_im_[kFactorBlock], down_re_[kFactorBlock], down_im_[kFactorBlock];
};

// A row of mantissas over the input's motion, its power of two restored: the transfer function.
void per_input(std::size_t bins, const double* re, const double* im, const double* p_re,
               const double* p_im, const std::vector<int>& exponent,
               const std::vector<int>& input_exponent, Complex* out) {
  double* o = reinterpret_cast<double*>(out);
  for (std::size_t j = 0; j < bins; ++j) {
    o[2 * j] = re[j] * p_re[j] - im[j] * p_im[j];
    o[2 * j + 1] = re[j] * p_im[j] + im[j] * p_re[j];
  }
  if (exponent.empty() && input_exponent.empty()) return;
  for (std::size_t j = 0; j < bins; ++j) {
    const int shift =
        (exponent.empty() ? 0 : exponent[j]) - (input_exponent.empty() ? 0 : input_exponent[j]);
    if (shift == 0) continue;
    o[2 * j] = std::ldexp(o[2 * j], shift);
    o[2 * j + 1] = std::ldexp(o[2 * j + 1], shift);
  }
}

// Up to this many bytes of rows a sweep keeps them all and descends once; beyond, it descends
// twice (first to the input's layer, then handing each layer over as it goes), so that a ground
// of thousands of layers holds a few rows whatever its size.
constexpr std::size_t kRowsKept = std::size_t{64} << 20;

// 1/(2·A) of an outcrop motion, 1/(A + B) of one within the profile: every quantity over it,
// its power of two restored last.
void input_per(const Descent& descent, common::InputType type, std::size_t bins,
               std::vector<double>& per_re, std::vector<double>& per_im) {
  const bool outcrop = type == common::InputType::kOutcrop;
  for (std::size_t j = 0; j < bins; ++j) {
    const Complex a(descent.a_re()[j], descent.a_im()[j]);
    const Complex b(descent.b_re()[j], descent.b_im()[j]);
    const Complex per = outcrop ? Complex(0.5, 0.0) / a : Complex(1.0, 0.0) / (a + b);
    per_re[j] = per.real();
    per_im[j] = per.imag();
  }
}

}  // namespace

void GroundTransfer::sweep(double d_omega, std::size_t bins, bool with_top, const LayerRows& rows,
                           std::vector<Complex>* input_top, std::size_t first_bin) const {
  const std::size_t n = interfaces_.size();
  const std::size_t kept_bytes = (n + 1) * bins * (with_top ? 4 : 2) * sizeof(double);
  const std::size_t kept = kept_bytes <= kRowsKept ? n + 1 : 1;  // rows of bins held at once
  std::vector<double> top_re(with_top ? kept * bins : 0), top_im(with_top ? kept * bins : 0);
  std::vector<double> strain_re(kept * bins), strain_im(kept * bins);
  std::vector<std::vector<int>> exponents(kept);  // at the top of each layer held
  std::vector<double> per_re(bins), per_im(bins);
  std::vector<int> input_exponent;
  const auto row = [&](std::vector<double>& values, std::size_t k) {
    return values.empty() ? nullptr : values.data() + (kept > 1 ? k : 0) * bins;
  };
  std::vector<Complex> top(with_top ? bins : 0), strain(bins);
  const auto hand_over = [&](std::size_t k) {
    const std::vector<int>& exponent = exponents[kept > 1 ? k : 0];
    if (with_top)
      per_input(bins, row(top_re, k), row(top_im, k), per_re.data(), per_im.data(), exponent,
                input_exponent, top.data());
    if (k < n)
      per_input(bins, row(strain_re, k), row(strain_im, k), per_re.data(), per_im.data(), exponent,
                input_exponent, strain.data());
    rows(k, top, k < n ? std::span<const Complex>(strain) : std::span<const Complex>());
  };
  // One descent from the surface: each layer's rows made (and handed over at once when
  // `each`), up to the top of layer `last`.
  const auto descend = [&](std::size_t last, bool each) {
    Descent descent(d_omega, bins, first_bin);
    for (std::size_t k = 0; k <= last; ++k) {
      exponents[kept > 1 ? k : 0] = descent.exponent();
      if (k == input_layer_) {
        input_per(descent, input_type_, bins, per_re, per_im);
        input_exponent = descent.exponent();
        if (input_top) {
          input_top->resize(bins);
          for (std::size_t j = 0; j < bins; ++j)
            (*input_top)[j] = Complex(descent.a_re()[j] + descent.b_re()[j],
                                      descent.a_im()[j] + descent.b_im()[j]) *
                              Complex(per_re[j], per_im[j]);
        }
      }
      if (k == last && k < n && !each) return;
      if (k == n) {
        if (with_top)
          for (std::size_t j = 0; j < bins; ++j) {
            row(top_re, k)[j] = descent.a_re()[j] + descent.b_re()[j];
            row(top_im, k)[j] = descent.a_im()[j] + descent.b_im()[j];
          }
      } else {
        // A descent that only finds the input's motion makes no rows.
        const bool rows_made = each || kept > 1;
        const auto made = [&](std::vector<double>& values) {
          return rows_made ? row(values, k) : nullptr;
        };
        descent.cross(interfaces_[k], slowness_[k], thickness_[k], made(top_re), made(top_im),
                      made(strain_re), made(strain_im));
      }
      if (each) hand_over(k);
    }
  };
  if (kept == 1) {
    descend(input_layer_, false);  // the input's motion first
    descend(n, true);
  } else {
    descend(n, false);
    for (std::size_t k = 0; k <= n; ++k) hand_over(k);
  }
}

TransferSpectra::TransferSpectra(std::size_t layers, std::size_t bins, bool with_top)
    : bins_(bins),
      with_top_(with_top),
      top_(with_top ? layers * bins : 0),
      strain_((layers - 1) * bins) {}

TransferSpectra GroundTransfer::compute(double d_omega, std::size_t bins, bool with_top,
                                        std::size_t first_bin) const {
  TransferSpectra result(interfaces_.size() + 1, bins, with_top);
  sweep(
      d_omega, bins, with_top,
      [&](std::size_t m, std::span<const Complex> top, std::span<const Complex> strain) {
        std::copy(top.begin(), top.end(), result.top_.begin() + m * bins);
        std::copy(strain.begin(), strain.end(), result.strain_.begin() + m * bins);
      },
      nullptr, first_bin);
  return result;
}

TransferSpectra GroundTransfer::spectra(double d_omega, std::size_t bins,
                                        std::size_t first_bin) const {
  return compute(d_omega, bins, true, first_bin);
}

TransferSpectra GroundTransfer::strain_spectra(double d_omega, std::size_t bins,
                                               std::size_t first_bin) const {
  return compute(d_omega, bins, false, first_bin);
}

void GroundTransfer::at(double omega, std::span<Complex> top, std::span<Complex> strain) const {
  // Bin 1 of a spectrum with the step omega: its factors are computed directly.
  const TransferSpectra both = spectra(omega, 2);
  const Complex ones[2] = {Complex(1.0, 0.0), Complex(1.0, 0.0)};
  Complex values[2];
  for (std::size_t m = 0; m < top.size(); ++m) {
    both.top_times(m, ones, values);
    top[m] = values[1];
  }
  for (std::size_t m = 0; m < strain.size(); ++m) {
    both.strain_times(m, ones, values);
    strain[m] = values[1];
  }
}

void TransferSpectra::top_times(std::size_t m, std::span<const Complex> weight,
                                std::span<Complex> out) const {
  if (!with_top_) throw std::logic_error("top_times on the spectra of the strains alone");
  times(top_, m, weight, out, Complex(1.0, 0.0), false);
}

void TransferSpectra::strain_times(std::size_t m, std::span<const Complex> weight,
                                   std::span<Complex> out, Complex factor) const {
  times(strain_, m, weight, out, factor, factor != Complex(1.0, 0.0));
}

void TransferSpectra::times(const std::vector<Complex>& rows, std::size_t m,
                            std::span<const Complex> weight, std::span<Complex> out, Complex factor,
                            bool with_factor) const {
  const double* z = reinterpret_cast<const double*>(rows.data() + m * bins_);
  const double* w = reinterpret_cast<const double*>(weight.data());
  double* o = reinterpret_cast<double*>(out.data());
  for (std::size_t j = 0; j < bins_; ++j) {
    const double zr = z[2 * j], zi = z[2 * j + 1];
    const double wr = w[2 * j], wi = w[2 * j + 1];
    o[2 * j] = zr * wr - zi * wi;
    o[2 * j + 1] = zr * wi + zi * wr;
  }
  if (with_factor) {
    const double fr = factor.real(), fi = factor.imag();
    for (std::size_t j = 0; j < bins_; ++j) {
      const double zr = o[2 * j], zi = o[2 * j + 1];
      o[2 * j] = zr * fr - zi * fi;
      o[2 * j + 1] = zr * fi + zi * fr;
    }
  }
}

}  // namespace motion
