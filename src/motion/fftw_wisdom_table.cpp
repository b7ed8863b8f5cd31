// Run at build time: writes, as C++ source on standard output, FFTW's wisdom for the estimated
// plans of both directions of every power-of-two length that fftw_plans.h names, one
// self-contained text per length. The estimated planner searches for about a millisecond per
// plan; with its own wisdom it builds the same plan in a few microseconds.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "motion/fftw_plans.h"

int main() {
  namespace plans = motion::fftw_plans;
  std::string out =
      "// Made at build time by fftw_wisdom_table (from fftw_plans.h); do not edit.\n"
      "#include <cstddef>\n\n"
      "namespace motion::fftw_plans {\n\n"
      "struct Wisdom {\n  std::size_t length;\n  const char* text;\n};\n\n"
      "inline constexpr Wisdom kWisdom[] = {\n";
  for (int power = plans::kFirstPower; power <= plans::kLastPower; ++power) {
    const int n = 1 << power;
    double* real = fftw_alloc_real(static_cast<std::size_t>(n));
    fftw_complex* bins = fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    if (real == nullptr || bins == nullptr) return EXIT_FAILURE;
    fftw_forget_wisdom();
    fftw_destroy_plan(plans::plan_forward(n, real, bins));
    fftw_destroy_plan(plans::plan_inverse(n, bins, real));
    char* wisdom = fftw_export_wisdom_to_string();
    if (wisdom == nullptr) return EXIT_FAILURE;
    out += "    {" + std::to_string(n) + ", R\"fftw(" + wisdom + ")fftw\"},\n";
    std::free(wisdom);
    fftw_free(real);
    fftw_free(bins);
  }
  out += "};\n\n}  // namespace motion::fftw_plans\n";
  return std::fputs(out.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? EXIT_SUCCESS
                                                                          : EXIT_FAILURE;
}
