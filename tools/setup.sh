#!/usr/bin/env bash
# Installs what building, testing and plotting need on a Debian machine (run as root or with
# sudo available). Packages already present are left as they are. Among the test tools are a
# one-node Slurm (slurm-wlm, munge) and an SSH server and client, with which the cluster tests
# run the suite's recipes on this machine (tools/local_slurm.sh).
#   --example   only what building vem-yx and drawing the example need (compiler, CMake, gnuplot)
#   --browser   also Chromium, for the browser check of the report
set -euo pipefail
example_packages=(cmake g++ make gnuplot-nox libfftw3-dev libcli11-dev)
development_packages=(libgtest-dev libgmock-dev libbenchmark-dev libxml2-utils clang-14
  libclang-rt-14-dev clang-format parallel slurm-wlm munge openssh-server openssh-client)
extra_packages=()
only_example=no
for option in "$@"; do
  case "$option" in
    --example) only_example=yes ;;
    --browser) extra_packages+=(chromium) ;;
  esac
done
packages=("${example_packages[@]}")
[ "$only_example" = yes ] || packages+=("${development_packages[@]}")
packages+=("${extra_packages[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
