# shellcheck shell=bash
# Shared by the cluster tests, sourced by bash: the recipes as the docs give them, the study they
# run, and the comparison with the in-process suite. The tests are run by ctest as
#   bash TEST.sh SOURCE_DIR PROGRAMS_DIR
# and end with 0 (passed), 77 (skipped: the cluster cannot run on this machine; never in CI) or
# another status (failed).
set -euo pipefail
source_dir=$(cd "$1" && pwd)
programs_dir=$(cd "$2" && pwd)
exec </dev/null # nothing here reads a terminal, as in CI

skip() {
  echo "SKIPPED: $*"
  exit 77
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Where the machine cannot run the cluster: a skip, but in CI a failure.
cannot_run() {
  [ "${CI:-}" = true ] && fail "$* (in CI this test must run: bash tools/setup.sh installs it)"
  skip "$*"
}

package_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# The fenced block after the line "<!-- recipe: NAME -->" of a file (empty when it has none).
recipe_in() {
  awk -v marker="<!-- recipe: $2 -->" '
    $0 == marker { armed = 1; next }
    armed && !inside && /^```/ { inside = 1; next }
    inside && /^```/ { exit }
    inside { print }' "$1"
}

# The recipe NAME as the suite's page gives it, which the README must repeat word for word, with
# the programs' folder of this build in place of the one the docs show.
recipe() {
  local page readme
  page=$(recipe_in "$source_dir/docs/vem-yx-suite.md" "$1")
  readme=$(recipe_in "$source_dir/README.md" "$1")
  [ -n "$page" ] || fail "docs/vem-yx-suite.md has no block marked <!-- recipe: $1 -->"
  [ "$page" = "$readme" ] || fail "the README's recipe $1 differs from docs/vem-yx-suite.md's"
  grep -q /opt/vem-yx/bin <<<"$page" || fail "recipe $1 does not name the programs' folder"
  printf '%s\n' "${page//\/opt\/vem-yx\/bin/$programs_dir}"
}

# The study: a ground (vem-yx.idt) and a list of motions (list.txt) in STUDY/suite, from the
# examples: site A under three motions, and two realizations of its ground (a /rndin/ section
# added to its vem-yx.idt: Toro's layering and velocities, Darendeli's curves), so six run folders
# in vem-yx-suite/r*/. The recipes and the comparison below take whatever folders --prepare
# writes.
make_study() {
  mkdir -p "$1"
  cp -r "$source_dir/examples/suite" "$1/suite"
  cp -r "$source_dir/examples/site-a" "$1/site-a" # the list reads ../site-a/synthetic.acc
  cat >>"$1/suite/vem-yx.idt" <<'RNDIN'
/rndin/ two realizations of the ground
realizations     2
seed             2027
layering         toro
vs-model         usgs-c
vs-truncation    2
curves           darendeli
RNDIN
}

# The suite's folder as the in-process suite writes it, in a copy of the study.
in_process_suite() {
  make_study "$1"
  (cd "$1/suite" && "$programs_dir/vem-yx-suite" list.txt >console.txt 2>&1) ||
    fail "the in-process suite failed: $(cat "$1/suite/console.txt")"
}

# Runs a recipe in STUDY/suite, with the programs on PATH as after an install.
run_recipe() {
  local study=$1 script=$2
  printf '%s\n' "$script" >"$study/recipe.sh"
  echo "--- running in $study/suite:"
  cat "$study/recipe.sh"
  (cd "$study/suite" && PATH="$programs_dir:$PATH" sh -e "$study/recipe.sh") ||
    fail "the recipe ended with status $?"
}

# Every file of the two suite folders, byte for byte: nothing in them depends on where or when
# the folders ran (no times, no host names), so no file is left out.
same_suites() {
  local a=$1/suite/vem-yx-suite b=$2/suite/vem-yx-suite runs
  diff -r "$a" "$b" >&2 || fail "the suite folders differ"
  runs=$(wc -l <"$a/folders.txt")
  [ "$runs" -eq 6 ] || fail "the study has $runs run folders, not 2 realizations x 3 motions"
  [ "$(tail -n +2 "$a/runs.csv" | wc -l)" -eq "$runs" ] || fail "runs.csv does not list every run"
  # Every run ended normally: a run that did not run (empty status) or stopped would show here.
  awk -F, 'NR > 1 && $5 != "0" { bad = 1 } END { exit bad }' "$b/runs.csv" ||
    fail "not every run ended normally: $(cat "$b/runs.csv")"
  echo "the same $(find "$a" -type f | wc -l) files in $runs run folders, byte for byte"
}
