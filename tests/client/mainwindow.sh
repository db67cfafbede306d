#!/usr/bin/env bash
# Runs zeb on a copy of the demonstration installation under Xvfb and checks its main window: one
# top-level window captioned "Zeb Demonstration (1.0)", the grey background of the empty document
# area above the status bar along its bottom; then a termination request ends zeb through its
# shut-down with exit code 0. A second run opens two text files: both show as documents of the
# main window. The screenshots stay in the output folder.
# Usage: mainwindow.sh <zeb> <System folder> <output folder>
# Exit code 77 (skipped) without xvfb-run, ImageMagick or xwininfo.
set -euo pipefail
# xvfb-run on a display number no parallel test run takes at the same time.
xvfb_free="$(cd "$(dirname "$0")/../scripts" && pwd)/xvfb_free.sh"
zeb=$1
system=$2
out=$3
for tool in xvfb-run import convert xwininfo; do
  if ! command -v "$tool" > /dev/null; then
    echo "$tool is not installed: main window check skipped"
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
  tmp=$1 shot=$2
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
  xwininfo -root -tree > "$tmp/tree.txt"
  import -window root "$shot"
  kill -TERM "$pid"
  code=0
  wait "$pid" || code=$?
  if [ "$code" != 0 ]; then echo "zeb ended with $code:"; cat "$tmp/zeb.txt"; exit 1; fi
' bash "$tmp" "$out/mainwindow.png"

failed=0
check() {
  if [ "$2" = "$3" ]; then echo "$1: $2"; else echo "$1: $2, expected $3"; failed=1; fi
}
# The window: its geometry from the window tree ("WIDTHxHEIGHT+X+Y" after its name).
line=$(grep -F '"Zeb Demonstration (1.0)"' "$tmp/tree.txt" | grep -E '[0-9]+x[0-9]+\+' | head -n 1 || true)
if [ -z "$line" ]; then
  echo "no window captioned \"Zeb Demonstration (1.0)\":"; cat "$tmp/tree.txt"; exit 1
fi
echo "window: $line"
check "windows with the caption" "$(grep -cF '"Zeb Demonstration (1.0)"' "$tmp/tree.txt")" 1
read -r w h x y <<< "$(grep -oE '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' <<< "$line" | head -n 1 | tr 'x+' '  ')"
pixel() { convert "$out/mainwindow.png" -crop "1x1+$1+$2" -depth 8 txt:- | grep -oE '#[0-9A-Fa-f]{6}' | head -n 1; }
# The document area's background in the middle of the window, the status bar's face 12 pixels
# above the bottom edge (the client status bar is 24 high; the command status bar is hidden).
check "background in the middle" "$(pixel $((x + w / 2)) $((y + h / 2)))" "#DEDEDE"
bar=$(pixel $((x + w / 2)) $((y + h - 12)))
if [ "$bar" = "#DEDEDE" ]; then echo "status bar: $bar, expected its face"; failed=1; else echo "status bar: $bar"; fi

# The two-document run: both files open as documents of the demonstration server in tabs of the main
# window, the second one active; the screenshot shows the document bar with its two buttons. With
# xdotool the first button is clicked and the caption then names the first file.
printf 'first file\nline two of the first file\n' > "$tmp/file1.txt"
printf 'second file\n' > "$tmp/file2.txt"
rm -rf "$tmp/data" "$tmp/config"
mkdir -p "$tmp/data" "$tmp/config"
bash "$xvfb_free" -s "-screen 0 1024x768x24" bash -c '
  set -u
  tmp=$1 shot=$2 clicked=$3
  "$tmp/inst/zeb" "$tmp/file1.txt" "$tmp/file2.txt" > "$tmp/zeb2.txt" 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do
    grep -q "Before Application.Run" "$tmp"/data/*/ZEB_Startup.log 2> /dev/null && break
    sleep 0.1
  done
  sleep 2
  xwininfo -root -tree > "$tmp/tree2.txt"; cp "$tmp/tree2.txt" "$(dirname "$shot")/tree2.txt"
  import -window root "$shot"
  if command -v xdotool > /dev/null; then
    # The binder view starts at the first bar-coloured pixel below the window top (its spacer), seen
    # near the window'"'"'s right edge (a docked panel may stand at the left); its left edge is the first
    # bar-coloured pixel a few rows further down (below the spacer, which may run under a docked
    # panel too). The first button lies 3 pixels in from its left and top.
    read -r w h x y <<< "$(grep -F "file2.txt" "$tmp/tree2.txt" | grep -oE "[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+" | head -n 1 | tr "x+" "  ")"
    px() { convert "$shot" -crop "1x1+$1+$2" -depth 8 txt:- | grep -oE "#[0-9A-Fa-f]{6}" | head -n 1; }
    top="" left=""
    for row in $(seq "$y" $((y + h / 2))); do
      if [ "$(px $((x + w - 30)) "$row")" = "#A9A9A9" ]; then top=$row; break; fi
    done
    if [ -n "$top" ]; then
      for col in $(seq "$x" 8 $((x + w / 2))); do
        if [ "$(px "$col" $((top + 6)))" = "#A9A9A9" ]; then left=$col; break; fi
      done
    fi
    if [ -n "$top" ] && [ -n "$left" ]; then
      xdotool mousemove $((left + 40)) $((top + 14)) click 1
      sleep 1
      xwininfo -root -tree > "$tmp/tree3.txt"
      import -window root "$clicked"
    fi
  fi
  kill -TERM "$pid"
  wait "$pid" || true
' bash "$tmp" "$out/mainwindow_documents.png" "$out/mainwindow_clicked.png"

line=$(grep -F "\"Zeb Demonstration (1.0) - $tmp/file2.txt\"" "$tmp/tree2.txt" | head -n 1 || true)
if [ -z "$line" ]; then
  echo "no window captioned with the second file:"; grep -F "Zeb" "$tmp/tree2.txt" || true; cat "$tmp/zeb2.txt"; failed=1
else
  echo "documents window: $line"
  read -r w h x y <<< "$(grep -oE '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' <<< "$line" | head -n 1 | tr 'x+' '  ')"
  shot=$out/mainwindow_documents.png
  pixel() { convert "$shot" -crop "1x1+$1+$2" -depth 8 txt:- | grep -oE '#[0-9A-Fa-f]{6}' | head -n 1; }
  middle=$(pixel $((x + w / 2)) $((y + h / 2)))
  if [ "$middle" = "#DEDEDE" ]; then echo "document area: $middle, expected a document"; failed=1; else echo "document area: $middle"; fi
fi
if [ -f "$tmp/tree3.txt" ]; then
  check "caption after clicking the first button" \
    "$(grep -cF "\"Zeb Demonstration (1.0) - $tmp/file1.txt\"" "$tmp/tree3.txt")" 1
else
  echo "xdotool is not installed: the click on the first button is not checked"
fi
echo "screenshots kept in $out"
exit $failed
