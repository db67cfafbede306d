#!/usr/bin/env bash
# Runs zeb on a copy of the demonstration installation under Xvfb, opens the application menu
# "Z&eb" with Alt+E and keeps a screenshot with it open (a new window must show beside the main
# window), closes it with Escape, opens the main menu's "&File" with Alt+F, keeps a screenshot with
# that menu open, then presses X ("E&xit"): zeb must end through its shut-down with exit code 0.
# Usage: mainmenu.sh <zeb> <System folder> <output folder>
# Exit code 77 (skipped) without xvfb-run, ImageMagick, xwininfo or xdotool.
set -euo pipefail
# xvfb-run on a display number no parallel test run takes at the same time.
xvfb_free="$(cd "$(dirname "$0")/../scripts" && pwd)/xvfb_free.sh"
zeb=$1
system=$2
out=$3
for tool in xvfb-run import xwininfo xdotool; do
  if ! command -v "$tool" > /dev/null; then
    echo "$tool is not installed: main menu check skipped"
    exit 77
  fi
done
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/inst" "$tmp/home" "$tmp/config" "$tmp/data" "$tmp/cache"
mkdir -m 700 "$tmp/runtime"
cp "$zeb" "$tmp/inst/zeb"
cp "$(dirname "$zeb")/libzebrt.so" "$tmp/inst/"
cp -r "$system" "$tmp/inst/System"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache
export XDG_RUNTIME_DIR=$tmp/runtime TMPDIR=$tmp/runtime
unset QT_QPA_PLATFORM

bash "$xvfb_free" -s "-screen 0 1024x768x24" bash -c '
  set -u
  tmp=$1 shot=$2 zebshot=$3
  "$tmp/inst/zeb" > "$tmp/zeb.txt" 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do
    grep -q "Before Application.Run" "$tmp"/data/*/ZEB_Startup.log 2> /dev/null && break
    sleep 0.1
  done
  if ! grep -q "Before Application.Run" "$tmp"/data/*/ZEB_Startup.log 2> /dev/null; then
    echo "the start-up did not end:"; cat "$tmp/zeb.txt"; kill "$pid" 2> /dev/null; exit 1
  fi
  sleep 1.5
  window=$(xdotool search --name "Zeb Demonstration" | head -n 1)
  if [ -z "$window" ]; then echo "no main window"; kill "$pid"; exit 1; fi
  xdotool windowactivate --sync "$window" 2> /dev/null || xdotool windowfocus --sync "$window"
  xwininfo -root -children > "$tmp/before.txt"
  xdotool key --window "$window" alt+e
  sleep 1
  xwininfo -root -children > "$tmp/zebmenu.txt"
  import -window root "$zebshot"
  if [ "$(grep -c "^ *0x" "$tmp/zebmenu.txt")" -le "$(grep -c "^ *0x" "$tmp/before.txt")" ]; then
    echo "Alt+E opened no menu window:"; cat "$tmp/zebmenu.txt"; kill -TERM "$pid"; wait "$pid"; exit 1
  fi
  xdotool key Escape
  sleep 0.5
  xdotool key --window "$window" alt+f
  sleep 1
  import -window root "$shot"
  xdotool key x
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2> /dev/null; then
    echo "zeb did not end after E&xit:"; cat "$tmp/zeb.txt"; kill -TERM "$pid"; wait "$pid"; exit 1
  fi
  code=0
  wait "$pid" || code=$?
  if [ "$code" != 0 ]; then echo "zeb ended with $code:"; cat "$tmp/zeb.txt"; exit 1; fi
' bash "$tmp" "$out/mainmenu.png" "$out/mainmenu_zeb.png"
