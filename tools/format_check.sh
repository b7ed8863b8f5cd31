#!/usr/bin/env bash
# Checks that the C++ files changed by the last commit (against its first parent) are laid out
# as clang-format lays them out (.clang-format). A clone without the parent commit, such as a
# shallow one, has nothing to compare with: the check says so and passes.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "format check skipped: clang-format is not installed"
  exit 0
fi
if ! git rev-parse --verify --quiet HEAD~1 >/dev/null; then
  echo "format check skipped: no parent commit to compare with"
  exit 0
fi
mapfile -t files < <(git diff --name-only --diff-filter=AM HEAD~1 HEAD -- '*.h' '*.cpp')
if [ ${#files[@]} -eq 0 ]; then
  echo "format check: no C++ file changed"
  exit 0
fi
clang-format --dry-run --Werror "${files[@]}"
echo "format check: ${#files[@]} changed C++ files are laid out as .clang-format asks"
