#!/usr/bin/env bash
# Takes screenshots of the error dialog and of the send dialog under Xvfb and keeps them in the
# output folder (error_dialog.png, send_dialog.png); checks that each shows something other than
# the empty screen.
# Usage: errordialogs_screenshot.sh <demo> <output folder>
# Exit code 77 (skipped) without xvfb-run or ImageMagick.
set -euo pipefail
# xvfb-run on a display number no parallel test run takes at the same time.
xvfb_free="$(cd "$(dirname "$0")/../scripts" && pwd)/xvfb_free.sh"
demo=$1
out=$2
for tool in xvfb-run import convert; do
  if ! command -v "$tool" > /dev/null; then
    echo "$tool is not installed: screenshots skipped"
    exit 77
  fi
done
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/runtime" "$tmp/home" "$tmp/config" "$tmp/data"
export XDG_RUNTIME_DIR=$tmp/runtime HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data TMPDIR=$tmp
unset QT_QPA_PLATFORM
for mode in error send; do
  shot="$out/${mode}_dialog.png"
  bash "$xvfb_free" -s "-screen 0 1024x768x24" bash -c '
    demo=$1 mode=$2 log=$3 shot=$4
    "$demo" "$mode" > "$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
      grep -q "^ready" "$log" && break
      sleep 0.1
    done
    if ! grep -q "^ready" "$log"; then
      kill "$pid" 2> /dev/null || true
      echo "the $mode dialog did not show:"
      cat "$log"
      exit 1
    fi
    sleep 0.5
    import -window root "$shot"
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  ' _ "$demo" "$mode" "$tmp/$mode.log" "$shot"
  colours=$(convert "$shot" -format %k info:)
  if [ "$colours" -lt 3 ]; then
    echo "the $mode dialog's screenshot shows no dialog ($colours colours)"
    exit 1
  fi
  echo "$shot: $colours colours"
done
