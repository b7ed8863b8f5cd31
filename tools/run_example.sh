#!/usr/bin/env bash
# Builds vem-yx and runs it on the shipped example, in a scratch copy so that no tracked
# file changes: scratch/site-a/ receives the run files, the motions and the plots.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target vem-yx vem-yx-plot vem-yx-motion
rm -rf scratch/site-a
mkdir -p scratch
cp -r examples/site-a scratch/site-a
cd scratch/site-a
../../build/vem-yx
../../build/vem-yx-motion
../../build/vem-yx-plot
echo "Run files in scratch/site-a/, motions in scratch/site-a/vem-yx-motion/; open scratch/site-a/vem-yx-plots/report.html in a browser."
