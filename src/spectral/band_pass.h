// Ideal band-pass in the frequency domain and the imposition of a smoothed amplitude.
#pragma once

#include <complex>
#include <span>

namespace spectral {

/// Clears every element k = 1..M of `spectrum` (N values) whose frequency k / (N * tint) lies
/// below `low_cut` or above `high_cut` [Hz]; the band is closed. The negative frequencies
/// (elements M + 1..N) are left alone. (FREQPASS)
void band_pass(std::span<std::complex<double>> spectrum, double time_step, double low_cut,
               double high_cut);

/// Cuts `spectrum` to the band as band_pass does, then gives every non-zero element the
/// magnitude fourier_amplitude[j] / (N * tint), j being the element itself or, among the
/// negative frequencies, its conjugate partner, and keeps its phase. `fourier_amplitude`
/// (`famp`) has M = N/2 + 1 values. (FILTERC)
void impose_amplitude(std::span<const double> fourier_amplitude,
                      std::span<std::complex<double>> spectrum, double time_step, double low_cut,
                      double high_cut);

}  // namespace spectral
