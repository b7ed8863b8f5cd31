#!/usr/bin/env bash
# Builds the programs (without the tests, so that only a compiler, CMake, FFTW, CLI11 and
# gnuplot are needed) and runs vem-yx, vem-yx-motion and vem-yx-plot on the shipped example, in
# a scratch copy so that no tracked file changes: scratch/site-a/ receives the run files, the
# motions and the plots.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh --example
cmake -S . -B build-example -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMYX_TESTS=OFF >/dev/null
cmake --build build-example -j2
rm -rf scratch/site-a
mkdir -p scratch
cp -r examples/site-a scratch/site-a
cd scratch/site-a
../../build-example/vem-yx
../../build-example/vem-yx-motion
../../build-example/vem-yx-plot
echo "Run files in scratch/site-a/; open scratch/site-a/vem-yx-plots/report.html in a browser."
echo "To run vem-yx by name anywhere: cmake --install build-example --prefix ~/.local"
