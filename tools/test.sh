#!/usr/bin/env bash
# Builds vem-yx with its tests (warnings are errors) and runs them. Packages already present
# are not installed again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMYX_WERROR=ON >/dev/null
cmake --build build -j2
ctest --test-dir build --output-on-failure
