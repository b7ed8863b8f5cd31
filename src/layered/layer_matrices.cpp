#include "layered/layer_matrices.h"

#include <vector>

namespace layered::detail {

void matrix_t(double omega, std::span<const common::Layer> layers, std::span<Matrix2> t) {
  for (std::size_t k = 0; k + 1 < layers.size(); ++k) {
    const InterfaceTerms terms = interface_terms(layers, k);
    t[k] = layer_matrix(terms, phase_factors(omega, terms.velocity, layers[k].thickness));
  }
}

void matrix_q(int k, std::span<const Matrix2> t, std::span<Matrix2> q) {
  Matrix2 p = identity_matrix();
  for (int m = 0; m < k - 1; ++m) {
    p = multiply(t[m], p);
    q[m] = p;
  }
}

void matrix_r(int k, std::span<const Matrix2> q, std::span<Matrix2> r) {
  r[k - 2] = invert(q[k - 2]);
}

void build_layer_matrices(double omega, std::span<const common::Layer> layers,
                          std::span<Matrix2> r) {
  const int n_layers = static_cast<int>(layers.size());  // nlay
  if (n_layers < 2) return;
  const std::size_t count = static_cast<std::size_t>(n_layers - 1);
  std::vector<Matrix2> t(count);
  std::vector<Matrix2> q(count);
  matrix_t(omega, layers, t);
  for (int k = 2; k <= n_layers; ++k) {
    matrix_q(k, t, q);
    matrix_r(k, q, r);
  }
}

}  // namespace layered::detail
