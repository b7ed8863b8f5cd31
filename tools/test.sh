#!/usr/bin/env bash
# Builds vem-yx with its tests (warnings are errors) in build/ and runs them. Packages already
# present are not installed again.
#   VEMYX_BENCH=ON   also builds the benchmarks in build/ (CI does, so that one build serves the
#                    tests, the benchmarks' check and the example); they are built, not run.
# The option is passed on every run, so that build/ always holds what this run asked for.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMYX_WERROR=ON -DVEMYX_TESTS=ON \
  -DVEMYX_BENCH="${VEMYX_BENCH:-OFF}" >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build -j"$(nproc)" --output-on-failure
