#include "motion/ground_transfer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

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
template <bool kWithTop>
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
    const double ikr = -(omega[j] * t.slowness_im), iki = omega[j] * t.slowness_re;
    const double wr = mar - mbr, wi = mai - mbi;
    strain_re[j] = ikr * wr - iki * wi;
    strain_im[j] = ikr * wi + iki * wr;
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

GroundTransfer::GroundTransfer(std::span<const common::Layer> layers) {
  for (std::size_t k = 0; k + 1 < layers.size(); ++k) {
    interfaces_.push_back(layered::interface_terms(layers, k));
    thickness_.push_back(layers[k].thickness);
    slowness_.push_back(Complex(1.0, 0.0) / interfaces_.back().velocity);
  }
}

TransferSpectra::TransferSpectra(std::size_t layers, std::size_t bins, bool with_top)
    : bins_(bins),
      with_top_(with_top),
      top_(with_top ? layers * bins : 0),
      strain_((layers - 1) * bins),
      per_outcrop_(bins) {}

// Both kinds as one template, so that each calls its own layer step directly and the compiler
// can inline it.
template <bool kWithTop>
TransferSpectra GroundTransfer::compute(double d_omega, std::size_t bins) const {
  const std::size_t n = interfaces_.size();
  TransferSpectra result(n + 1, bins, kWithTop);
  // (A, B) at every bin from the free surface down, one layer at a time; each pair is kept as
  // a mantissa pair and a power of two, so that no product overflows however deep and damped
  // the ground.
  std::vector<double> a_re(bins, 1.0), a_im(bins, 0.0), b_re(bins, 1.0), b_im(bins, 0.0);
  std::vector<int> exponent;  // of every bin, once one is not zero
  std::vector<double> omegas(bins);
  for (std::size_t j = 0; j < bins; ++j) omegas[j] = static_cast<double>(j) * d_omega;
  const std::size_t table_size = std::min(bins, kFactorBlock);
  double offset_up_re[kFactorBlock], offset_up_im[kFactorBlock], offset_down_re[kFactorBlock],
      offset_down_im[kFactorBlock];
  double up_re[kFactorBlock], up_im[kFactorBlock], down_re[kFactorBlock], down_im[kFactorBlock];
  for (std::size_t k = 0; k < n; ++k) {
    const layered::InterfaceTerms& terms = interfaces_[k];
    // alpha, the impedance ratio of the layer to the one below, as (1 + alpha)/2 − (1 − alpha)/2:
    // off from it by a rounding of 1, as the terms themselves are.
    const Complex alpha = terms.half_sum - terms.half_difference;
    const LayerTerms layer_terms = {alpha.real(), alpha.imag(), slowness_[k].real(),
                                    slowness_[k].imag()};
    for (std::size_t i = 0; i < table_size; ++i) {
      const HalfFactors f =
          half_factors(static_cast<double>(i) * d_omega, slowness_[k], thickness_[k]);
      offset_up_re[i] = f.up_re;
      offset_up_im[i] = f.up_im;
      offset_down_re[i] = f.down_re;
      offset_down_im[i] = f.down_im;
    }
    double* top_re = kWithTop ? result.top_.re.get() + k * bins : nullptr;
    double* top_im = kWithTop ? result.top_.im.get() + k * bins : nullptr;
    double* strain_re = result.strain_.re.get() + k * bins;
    double* strain_im = result.strain_.im.get() + k * bins;
    if (!exponent.empty())
      std::copy(exponent.begin(), exponent.end(), result.exponent_.begin() + k * bins);
    bool large = false;
    for (std::size_t block = 0; block < bins; block += kFactorBlock) {
      const std::size_t count = std::min(kFactorBlock, bins - block);
      if (block == 0) {
        std::copy_n(offset_up_re, count, up_re);
        std::copy_n(offset_up_im, count, up_im);
        std::copy_n(offset_down_re, count, down_re);
        std::copy_n(offset_down_im, count, down_im);
      } else {
        const HalfFactors base =
            half_factors(static_cast<double>(block) * d_omega, slowness_[k], thickness_[k]);
        for (std::size_t i = 0; i < count; ++i) {
          up_re[i] = base.up_re * offset_up_re[i] - base.up_im * offset_up_im[i];
          up_im[i] = base.up_re * offset_up_im[i] + base.up_im * offset_up_re[i];
          down_re[i] = base.down_re * offset_down_re[i] - base.down_im * offset_down_im[i];
          down_im[i] = base.down_re * offset_down_im[i] + base.down_im * offset_down_re[i];
        }
      }
      large |= layer_step<kWithTop>(
          count, layer_terms, omegas.data() + block, up_re, up_im, down_re, down_im,
          a_re.data() + block, a_im.data() + block, b_re.data() + block, b_im.data() + block,
          kWithTop ? top_re + block : nullptr, kWithTop ? top_im + block : nullptr,
          strain_re + block, strain_im + block);
    }
    if (!large) continue;
    for (std::size_t j = 0; j < bins; ++j) {
      const double largest =
          std::max({std::abs(a_re[j]), std::abs(a_im[j]), std::abs(b_re[j]), std::abs(b_im[j])});
      if (largest > kRescaleAbove && std::isfinite(largest)) {
        if (exponent.empty()) {
          exponent.assign(bins, 0);
          result.exponent_.assign((n + 1) * bins, 0);
        }
        const int shift = std::ilogb(largest);
        a_re[j] = std::ldexp(a_re[j], -shift);
        a_im[j] = std::ldexp(a_im[j], -shift);
        b_re[j] = std::ldexp(b_re[j], -shift);
        b_im[j] = std::ldexp(b_im[j], -shift);
        exponent[j] += shift;
      }
    }
  }
  if (!exponent.empty())
    std::copy(exponent.begin(), exponent.end(), result.exponent_.begin() + n * bins);
  if constexpr (kWithTop) {
    double* top_re = result.top_.re.get() + n * bins;
    double* top_im = result.top_.im.get() + n * bins;
    for (std::size_t j = 0; j < bins; ++j) {
      top_re[j] = a_re[j] + b_re[j];
      top_im[j] = a_im[j] + b_im[j];
    }
  }
  for (std::size_t j = 0; j < bins; ++j) {
    // Outcrop motion 2·An: each quantity over 2·An, its power of two restored last.
    const Complex per_outcrop = Complex(0.5, 0.0) / Complex(a_re[j], a_im[j]);
    result.per_outcrop_.re[j] = per_outcrop.real();
    result.per_outcrop_.im[j] = per_outcrop.imag();
  }
  return result;
}

TransferSpectra GroundTransfer::spectra(double d_omega, std::size_t bins) const {
  return compute<true>(d_omega, bins);
}

TransferSpectra GroundTransfer::strain_spectra(double d_omega, std::size_t bins) const {
  return compute<false>(d_omega, bins);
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

void TransferSpectra::times(const Rows& rows, std::size_t m, std::span<const Complex> weight,
                            std::span<Complex> out, Complex factor, bool with_factor) const {
  const double* re = rows.re.get() + m * bins_;
  const double* im = rows.im.get() + m * bins_;
  const double* p_re = per_outcrop_.re.get();
  const double* p_im = per_outcrop_.im.get();
  const double* w = reinterpret_cast<const double*>(weight.data());
  double* o = reinterpret_cast<double*>(out.data());
  // Each value over 2·An first, then its power of two restored, then times the weight.
  for (std::size_t j = 0; j < bins_; ++j) {
    const double zr = re[j] * p_re[j] - im[j] * p_im[j];
    const double zi = re[j] * p_im[j] + im[j] * p_re[j];
    const double wr = w[2 * j], wi = w[2 * j + 1];
    o[2 * j] = zr * wr - zi * wi;
    o[2 * j + 1] = zr * wi + zi * wr;
  }
  if (!exponent_.empty()) {
    const int* row_exponent = exponent_.data() + m * bins_;
    const int* outcrop_exponent = exponent_.data() + (exponent_.size() - bins_);
    for (std::size_t j = 0; j < bins_; ++j) {
      const int shift = row_exponent[j] - outcrop_exponent[j];
      if (shift == 0) continue;
      const double zr = std::ldexp(re[j] * p_re[j] - im[j] * p_im[j], shift);
      const double zi = std::ldexp(re[j] * p_im[j] + im[j] * p_re[j], shift);
      const double wr = w[2 * j], wi = w[2 * j + 1];
      o[2 * j] = zr * wr - zi * wi;
      o[2 * j + 1] = zr * wi + zi * wr;
    }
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
