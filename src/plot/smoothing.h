// Smoothing of an amplitude spectrum for reading its shape at high frequencies.
#pragma once

#include <span>
#include <vector>

namespace plot {

/// The Konno–Ohmachi smoothing of `amplitude` sampled at `frequency` (increasing; values at
/// frequencies not above 0 are left out of every sum and come back as NaN): at each centre
/// frequency fc the weighted mean with the weights W(f) = (sin x / x)^4, x = b·log10(f/fc)
/// (W = 1 at f = fc), over the window's main lobe |x| < π, that is within π/b decades of fc:
/// its side lobes would carry the energy of the pass band into a band the filter emptied.
/// b = 40 is the usual bandwidth coefficient.
std::vector<double> konno_ohmachi(std::span<const double> frequency,
                                  std::span<const double> amplitude, double b = 40.0);

}  // namespace plot
