#!/usr/bin/env bash
# The README's Slurm job-array recipe, as it stands, on a one-node cluster of this machine
# (tools/local_slurm.sh): its suite folder must be the in-process suite's, byte for byte.
# usage: bash slurm_recipe_test.sh SOURCE_DIR PROGRAMS_DIR
# shellcheck source=tests/cluster/recipe_lib.sh
source "$(dirname "$0")/recipe_lib.sh"

[ "$(id -u)" -eq 0 ] || cannot_run "the local Slurm cluster starts as root only"
for p in slurm-wlm munge; do
  package_installed "$p" || cannot_run "$p is not installed (bash tools/setup.sh installs it)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vemyx-slurm-test.XXXXXX")
chmod 755 "$work" # munged wants every folder above its socket open to all
export VEMYX_SLURM_DIR="$work/cluster"
finish() {
  local status=$?
  bash "$source_dir/tools/local_slurm.sh" stop || status=1
  [ "$status" -ne 0 ] && [ "$cluster" = up ] &&
    for log in "$VEMYX_SLURM_DIR"/log/*.log; do
      echo "--- $log:" >&2
      tail -n 20 "$log" >&2
    done
  rm -rf "$work"
  exit "$status"
}
cluster=down
trap finish EXIT

slurm_recipe=$(recipe slurm-array)
in_process_suite "$work/in-process"

started=$(bash "$source_dir/tools/local_slurm.sh" start) || fail "the local Slurm cluster did not start"
export "${started?}"
cluster=up
[ -f "${SLURM_CONF:-}" ] || fail "local_slurm.sh start printed no SLURM_CONF: $started"

make_study "$work/slurm"
run_recipe "$work/slurm" "$slurm_recipe"
same_suites "$work/in-process" "$work/slurm"
ls "$work/slurm/suite"/slurm-*.out >/dev/null || fail "the array's tasks left no output"
