#!/usr/bin/env bash
# Checks that every tracked C++ file (git ls-files '*.h' '*.cpp') is laid out as clang-format
# lays it out (.clang-format). A check that cannot run fails: without clang-format (tools/setup.sh
# installs it) or outside a git checkout. All files, not only those a commit changed, so that
# the result depends neither on the history a clone holds nor on which commit is checked.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "format check: clang-format is not installed; install it with: bash tools/setup.sh" >&2
  exit 1
fi
if ! files="$(git ls-files -- '*.h' '*.cpp')"; then
  echo "format check: git cannot list the tracked files here" >&2
  exit 1
fi
mapfile -t files <<<"$files"
if [ -z "${files[0]}" ]; then
  echo "format check: git lists no C++ file" >&2
  exit 1
fi
clang-format --dry-run --Werror "${files[@]}"
echo "format check: the ${#files[@]} tracked C++ files are laid out as .clang-format asks" \
  "($(clang-format --version))"
