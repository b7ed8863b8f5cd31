#!/usr/bin/env bash
# Proves that the benchmarks still build and run; it judges no time. Every benchmark of
# vemyx_bench runs briefly (a minimum time of 0.01 s, so one or a few iterations each; a few
# seconds in all), and the script fails when one reports an error: Google Benchmark prints
# those (SkipWithError, e.g. a run that did not end normally) and still exits with 0.
# vemyx_process_bench runs one round, which also checks that the floor process writes the run
# files byte for byte.
#   VEMYX_BUILD_DIR=DIR   use DIR, a build folder already configured with -DVEMYX_BENCH=ON (CI
#                         passes build/, made by VEMYX_BENCH=ON tools/test.sh); a relative DIR
#                         is taken from the current folder. Without it the script installs what
#                         it needs (tools/setup.sh) and builds build-bench/ without the tests.
set -euo pipefail
build=""
[ -n "${VEMYX_BUILD_DIR:-}" ] && build="$(realpath -m "$VEMYX_BUILD_DIR")"
cd "$(dirname "$0")/.."
if [ -n "$build" ]; then
  if ! grep -Eiq '^VEMYX_BENCH:BOOL=(ON|1|TRUE|YES|Y)$' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "bench_check: $build is not a build folder configured with -DVEMYX_BENCH=ON" >&2
    exit 1
  fi
else
  bash tools/setup.sh
  build="build-bench"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMYX_BENCH=ON -DVEMYX_TESTS=OFF \
    >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target vemyx_bench vemyx_process_bench

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Google Benchmark 1.7 (Debian 12) takes the minimum time as plain seconds.
"$build/bench/vemyx_bench" --benchmark_min_time=0.01 --benchmark_out="$work/run.json" \
  --benchmark_out_format=json
count="$(grep -c '^ *"name": ' "$work/run.json" || true)"
if [ "$count" -eq 0 ]; then
  echo "bench_check: vemyx_bench ran no benchmark" >&2
  exit 1
fi
if grep -q '"error_occurred": true' "$work/run.json"; then
  echo "bench_check: a benchmark reported an error:" >&2
  awk -F'"' '$2 == "name" { name = $4 } $2 == "error_message" { print "  " name ": " $4 }' \
    "$work/run.json" >&2
  exit 1
fi
"$build/bench/vemyx_process_bench" --rounds=1
echo "bench_check: $count benchmarks and vemyx_process_bench ran"
