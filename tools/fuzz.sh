#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each of them for SECONDS (default 60), one
# after the other, from its seed corpus in fuzz/corpus/<target>/. New inputs go to a working
# corpus in build-fuzz/corpus/, never into the seeds. Any crash, hang, leak or sanitizer report
# fails the script and leaves the input that caused it in build-fuzz/findings/.
#   tools/fuzz.sh [SECONDS] [TARGET...]     targets: free_read input_data record_file whole_run
#                                         record_layouts
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(free_read input_data record_file whole_run record_layouts)

cxx="${FUZZ_CXX:-clang++-14}"
command -v "$cxx" >/dev/null || { echo "fuzz.sh: $cxx not found (tools/setup.sh installs it)" >&2; exit 1; }
build=build-fuzz
CXX="$cxx" cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMYX_FUZZ=ON \
  -DVEMYX_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/findings"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== fuzz_$target for ${seconds}s"
  # A run takes milliseconds: ten seconds is a hang. -rss_limit_mb bounds memory per run.
  "$build/fuzz/fuzz_$target" "$corpus" "fuzz/corpus/$target" -dict=fuzz/vemyx.dict \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$build/findings/$target-" -print_final_stats=1 2>"$build/fuzz_$target.log" \
    || { tail -n 60 "$build/fuzz_$target.log" >&2; echo "fuzz_$target: FINDING" >&2; exit 1; }
  grep -E "^#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)" "$build/fuzz_$target.log" | tail -n 1
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$build/fuzz_$target.log"
done
