#!/usr/bin/env bash
# Regenerates the expected run files of the whole-run cases in tests/data/program/ from the
# built program. Review every changed line before committing: the expected files are the
# contract with users' files.
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(realpath "${1:-build/vem-yx}")
for case_dir in tests/data/program/*/; do
  scratch=$(mktemp -d)
  find "$case_dir" -maxdepth 1 -type f -exec cp {} "$scratch" \;
  (cd "$scratch" && "$binary" > console.txt; echo "exit $?" >> console.txt) || true
  mkdir -p "$case_dir/expected"
  for f in vem-yx.odt Acci-yx.frd Ampo-yx.frd console.txt; do cp "$scratch/$f" "$case_dir/expected/$f"; done
  rm -rf "$scratch"
done
git status --short tests/data/program
