#!/usr/bin/env bash
# Builds the programs and runs vem-yx, vem-yx-motion and vem-yx-plot on the shipped example, in
# a scratch copy so that no tracked file changes: scratch/site-a/ receives the run files, the
# motions and the plots.
# By default the programs are built in build-example/ without the tests, so that only a
# compiler, CMake, FFTW, CLI11 and gnuplot are needed (tools/setup.sh --example installs them
# when missing).
#   VEMYX_BUILD_DIR=DIR   use the programs of DIR, a build folder already configured (such as
#                         build/ of tools/test.sh, which CI reuses rather than build the programs
#                         twice); it is only brought up to date. A relative DIR is taken from
#                         the current folder.
set -euo pipefail
build=""
[ -n "${VEMYX_BUILD_DIR:-}" ] && build="$(realpath -m "$VEMYX_BUILD_DIR")"
cd "$(dirname "$0")/.."
bash tools/setup.sh --example
if [ -n "$build" ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "run_example: $build is not a configured build folder" >&2
    exit 1
  fi
else
  build="build-example"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMYX_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)"
bin="$(realpath "$build")"
rm -rf scratch/site-a
mkdir -p scratch
cp -r examples/site-a scratch/site-a
cd scratch/site-a
"$bin/vem-yx"
"$bin/vem-yx-motion"
"$bin/vem-yx-plot"
echo "Run files in scratch/site-a/; open scratch/site-a/vem-yx-plots/report.html in a browser."
echo "To run vem-yx by name anywhere: cmake --install $build --prefix ~/.local"
