#!/usr/bin/env bash
# Opens a report of vem-yx-plot in headless Chromium and checks that every image on the page
# has loaded: the page marks each image once it has loaded (data-loaded="yes"/"no") and this
# script reads the marks back from the page as the browser holds it.
# Usage: bash tools/check_report.sh [REPORT_HTML]   (default: the example's report made by
# tools/run_example.sh). Needs Debian's chromium (bash tools/setup.sh --browser).
set -euo pipefail
cd "$(dirname "$0")/.."
report="${1:-scratch/site-a/vem-yx-plots/report.html}"
if [ ! -f "$report" ]; then
  echo "check_report: no $report; run bash tools/run_example.sh first" >&2
  exit 1
fi
chromium=/usr/bin/chromium
if [ ! -x "$chromium" ]; then
  echo "check_report: $chromium is missing; install it with: bash tools/setup.sh --browser" >&2
  exit 1
fi

profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
url="file://$(realpath "$report")"
if ! dom="$(timeout 120 "$chromium" --headless --no-sandbox --disable-gpu --disable-quic \
    --no-first-run --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --virtual-time-budget=10000 --dump-dom "$url" \
    2>"$profile/chromium.log")"; then
  echo "check_report: chromium failed on $report:" >&2
  tail -n 20 "$profile/chromium.log" >&2
  exit 1
fi

count() { { grep -o "$1" || true; } | wc -l; }
images="$(count '<img ' <"$report")"
loaded="$(count '<img [^>]*data-loaded="yes"' <<<"$dom")"
marks="$(count '<img [^>]*data-loaded="[a-z]*"' <<<"$dom")"
if [ "$images" -eq 0 ]; then
  echo "check_report: $report has no images" >&2
  exit 1
fi
if [ "$marks" -ne "$images" ]; then
  echo "check_report: the page marked $marks of its $images images: its script did not run" >&2
  exit 1
fi
if [ "$loaded" -ne "$images" ]; then
  echo "check_report: $loaded of $images images loaded in $report; not loaded:" >&2
  grep -o '<img [^>]*data-loaded="no"' <<<"$dom" | grep -o 'src="[^"]*"' >&2
  exit 1
fi
echo "check_report: all $images images of $report loaded in Chromium"
