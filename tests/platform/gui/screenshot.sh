#!/usr/bin/env bash
# Runs the demonstration under Xvfb, takes a screenshot of the root window and compares fixed
# points with the colours the layer composed offscreen.
# Usage: screenshot.sh <demo> <output folder> [<picture name> [<demo argument>...]]
# The picture is kept as <output folder>/<picture name> (default screenshot.png); the demo
# arguments go to both runs. Exit code 77 (skipped) without xvfb-run or ImageMagick.
set -euo pipefail
# xvfb-run on a display number no parallel test run takes at the same time.
xvfb_free="$(cd "$(dirname "$0")/../../scripts" && pwd)/xvfb_free.sh"
demo=$1
out=$2
picture=${3:-screenshot.png}
shift $(( $# < 3 ? $# : 3 ))
for tool in xvfb-run import convert; do
  if ! command -v "$tool" > /dev/null; then
    echo "$tool is not installed: screenshot check skipped"
    exit 77
  fi
done
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR=$tmp/runtime

cat > "$tmp/offscreen.json" <<'JSON'
{"synchronousWindowSystemEvents": true, "windowFrameMargins": false,
 "screens": [{"name": "screen0", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96,
 "logicalBaseDpi": 96, "dpr": 1}]}
JSON
QT_QPA_PLATFORM="offscreen:configfile=$tmp/offscreen.json" "$demo" --once "$@" > "$tmp/offscreen.txt"

unset QT_QPA_PLATFORM
bash "$xvfb_free" -s "-screen 0 1024x768x24" bash -c '
  demo=$1 log=$2 shot=$3
  shift 3
  "$demo" "$@" > "$log" 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    grep -q "^ready" "$log" && break
    sleep 0.1
  done
  if ! grep -q "^ready" "$log"; then
    kill "$pid" 2> /dev/null || true
    echo "the demonstration did not get ready:"
    cat "$log"
    exit 1
  fi
  sleep 0.3
  import -window root "$shot"
  kill "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
' bash "$demo" "$tmp/xvfb.txt" "$out/$picture" "$@"

failed=0
while read -r tag name x y rgb; do
  [ "$tag" = check ] || continue
  got=$(convert "$out/$picture" -crop "1x1+$x+$y" -depth 8 txt:- | grep -oE '#[0-9A-Fa-f]{6}' | head -n 1 | tr -d '#')
  if [ "${got^^}" = "${rgb^^}" ]; then
    echo "$name at $x,$y: $rgb"
  else
    echo "$name at $x,$y: screenshot $got, offscreen read-back $rgb"
    failed=1
  fi
done < "$tmp/offscreen.txt"
echo "screenshot kept in $out/$picture"
exit $failed
