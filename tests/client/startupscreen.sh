#!/usr/bin/env bash
# Runs zeb on a copy of the demonstration installation under Xvfb and checks that the start-up
# screen shows, with its two message lines and its side shadows, while the start-up runs, and is
# gone after it.
# The start-up is held at its command line: the single argument is a text file whose first open
# (the demonstration server's, when the command line opens it) strace holds for a few seconds.
# Usage: startupscreen.sh <zeb> <System folder> <output folder>
# Exit code 77 (skipped) without xvfb-run, ImageMagick or strace.
set -euo pipefail
# xvfb-run on a display number no parallel test run takes at the same time.
xvfb_free="$(cd "$(dirname "$0")/../scripts" && pwd)/xvfb_free.sh"
zeb=$1
system=$2
out=$3
for tool in xvfb-run import convert strace; do
  if ! command -v "$tool" > /dev/null; then
    echo "$tool is not installed: start-up screen check skipped"
    exit 77
  fi
done
if ! strace -qq -o /dev/null true 2> /dev/null; then
  echo "strace cannot trace here: start-up screen check skipped"
  exit 77
fi
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/inst" "$tmp/home" "$tmp/config" "$tmp/data" "$tmp/cache"
mkdir -m 700 "$tmp/runtime"
cp "$zeb" "$tmp/inst/zeb"
cp "$(dirname "$zeb")/libzebrt.so" "$tmp/inst/"
cp -r "$system" "$tmp/inst/System"
echo "held text" > "$tmp/held.txt"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache
export XDG_RUNTIME_DIR=$tmp/runtime TMPDIR=$tmp/runtime
unset QT_QPA_PLATFORM

bash "$xvfb_free" -s "-screen 0 1024x768x24" bash -c '
  set -u
  tmp=$1 held=$2 during=$3 after=$4
  # The first open of the file returns only after 8 seconds; strace notes it as it starts waiting.
  strace -f -qq -o "$tmp/held.trace" -P "$held" -e trace=openat -e inject=openat:delay_exit=8000000:when=1 \
    "$tmp/inst/zeb" "$held" > "$tmp/zeb.txt" 2>&1 &
  tracer=$!
  for _ in $(seq 1 300); do
    grep -q "DELAYED" "$tmp/held.trace" 2> /dev/null && break
    sleep 0.1
  done
  if ! grep -q "DELAYED" "$tmp/held.trace" 2> /dev/null; then
    echo "zeb did not reach the command line:"; cat "$tmp/zeb.txt"; kill "$tracer" 2> /dev/null; exit 1
  fi
  sleep 0.5
  import -window root "$during"
  for _ in $(seq 1 300); do
    grep -q "Before Application.Run" "$tmp"/data/*/ZEB_Startup.log 2> /dev/null && break
    sleep 0.1
  done
  if ! grep -q "Before Application.Run" "$tmp"/data/*/ZEB_Startup.log 2> /dev/null; then
    echo "the start-up did not end:"; cat "$tmp/zeb.txt"; kill "$tracer" 2> /dev/null; exit 1
  fi
  sleep 1
  import -window root "$after"
  # The traced open ran on zeb'"'"'s main thread, whose number is the process'"'"'s.
  kill -TERM "$(awk "NR == 1 { print \$1 }" "$tmp/held.trace")"
  code=0
  wait "$tracer" || code=$?
  if [ "$code" != 0 ]; then echo "zeb ended with $code:"; cat "$tmp/zeb.txt"; exit 1; fi
' bash "$tmp" "$tmp/held.txt" "$out/startup-during.png" "$out/startup-after.png"

# The start-up screen: 500 x 320, the demonstration's picture (white where it is checked), centred
# with its shadows on the 1024 x 768 screen; the two message lines
# (tops about 257 and 272, about 14 pixels high) in black from its left edge + 12.
left=262 top=224
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -oE '#[0-9A-Fa-f]{6}' | head -n 1; }
# Pixels in the area that are not the background colour.
inked() { convert "$1" -crop "$2" +repage -fill black +opaque white -colorspace gray -format '%[fx:int((1-mean)*w*h+0.5)]' info:; }
failed=0
check() {
  if [ "$2" = "$3" ]; then echo "$1: $2"; else echo "$1: $2, expected $3"; failed=1; fi
}
nonzero() {
  if [ "$2" -gt 0 ]; then echo "$1: $2 pixels"; else echo "$1: no pixels"; failed=1; fi
}
during=$out/startup-during.png after=$out/startup-after.png
for spot in "2 2" "497 2" "2 317" "497 317" "250 150"; do
  read -r x y <<< "$spot"
  check "during, background at $x,$y" "$(pixel "$during" $((left + x)) $((top + y)))" "#FFFFFF"
done
nonzero "during, first message line" "$(inked "$during" "480x12+$((left + 12))+$((top + 273))")"
nonzero "during, second message line" "$(inked "$during" "480x12+$((left + 12))+$((top + 257))")"
# Once the screen has closed, the opened document's view lies where it was: its message lines are gone.
check "after, first message line" "$(inked "$after" "480x12+$((left + 12))+$((top + 273))")" 0
check "after, second message line" "$(inked "$after" "480x12+$((left + 12))+$((top + 257))")" 0
# The side shadows ("UseShadows" of the demonstration's product): 12 pixels on each side of the
# screen, where the desktop the screen leaves behind when it closes looks different.
mean() { convert "$1" -crop "$2" +repage -colorspace gray -format '%[fx:mean]' info:; }
shadowed() {
  local d a
  d=$(mean "$during" "$2") a=$(mean "$after" "$2")
  if awk -v d="$d" -v a="$a" 'BEGIN { x = d - a; if (x < 0) x = -x; exit !(x > 0.02) }'; then
    echo "$1: shown ($d, desktop $a)"
  else
    echo "$1: not shown ($d, desktop $a)"; failed=1
  fi
}
shadowed "left shadow" "10x300+$((left - 11))+$((top + 10))"
shadowed "right shadow" "10x300+$((left + 501))+$((top + 10))"
shadowed "top shadow" "480x10+$((left + 10))+$((top - 11))"
shadowed "bottom shadow" "480x10+$((left + 10))+$((top + 321))"
echo "screenshots kept in $out"
exit $failed
