#!/usr/bin/env bash
# Installs what building, testing and plotting need on a Debian machine (run as root or with
# sudo available). Packages already present are left as they are.
set -euo pipefail
packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev gnuplot-nox libxml2-utils
  clang-14 libclang-rt-14-dev clang-format libfftw3-dev libcli11-dev parallel)
for option in "$@"; do
  case "$option" in
    --browser) packages+=(chromium) ;;     # the browser check of the report
  esac
done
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
