#!/usr/bin/env bash
# A second start hands its one file to the running instance, under Xvfb, driven with xdotool, on a
# copy of the demonstration installation with one set of user folders:
#  1. "zeb file1.txt" runs (in the home folder): one main window captioned with file1.txt, its
#     document bar with one tab.
#  2. While it runs, "zeb file3.txt" typed in the folder of file3.txt (the same user and user
#     folders, another working folder than the running zeb's) ends within a few seconds with exit
#     code 0 and shows no window of its own; no second main window appears meanwhile. The running
#     window's caption then names file3.txt and its document bar holds a second tab: the active
#     (lighter) tab now stands to the right of another one, whose caption is drawn in light text on
#     the bar; a click on that tab shows file1.txt (screenshot "second_instance").
#  3. "&File", "E&xit" (Alt+F, X) ends the first zeb through its shut-down with exit code 0.
# The screenshots stay in the output folder. Every check runs and reports; the exit code is 1 when
# any failed.
# Usage: second_instance.sh <zeb> <System folder> <output folder>
# Exit code 77 (skipped) without xvfb-run, xdotool, ImageMagick or xwininfo.
set -euo pipefail
# xvfb-run on a display number no parallel test run takes at the same time.
xvfb_free="$(cd "$(dirname "$0")/../scripts" && pwd)/xvfb_free.sh"
zeb=$1
system=$2
out=$3
for tool in xvfb-run xdotool import convert xwininfo timeout; do
  if ! command -v "$tool" > /dev/null; then
    echo "$tool is not installed: second instance check skipped"
    exit 77
  fi
done
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.txt "$out"/*.tree "$out"/*.env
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
printf 'first file\nline two of the first file\n' > "$tmp/file1.txt"
printf 'third file\n' > "$tmp/file3.txt"
caption="Zeb Demonstration (1.0)"
handoff_limit=5  # seconds the second start may take at most

# The session leaves its findings in $tmp: the window trees, the screenshots (copied to the output
# folder) and key=value lines in session.env.
cat > "$tmp/helpers.sh" << 'HELPERS'
set -u
# Waits for the start-up log's last line; false when it did not come.
wait_started() {
  for _ in $(seq 1 300); do
    grep -q "Before Application.Run" "$tmp"/data/*/ZEB_Startup.log 2> /dev/null && return 0
    sleep 0.1
  done
  return 1
}
# "W H X Y" of the first top-level window whose line in the tree has the text.
geometry() { grep -F "$2" "$1" | grep -oE '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' | head -n 1 | tr 'x+' '  '; }
# The colours of one screen row from x0 (inclusive) over n pixels, one "#RRGGBB" per line.
row_colours() { convert "$1" -crop "${4}x1+$2+$3" +repage -depth 8 txt:- | tail -n +2 | grep -oE '#[0-9A-Fa-f]{6}' | head -n "$4"; }
column_colours() { convert "$1" -crop "1x${4}+$2+$3" +repage -depth 8 txt:- | tail -n +2 | grep -oE '#[0-9A-Fa-f]{6}' | head -n "$4"; }
# The document area (binder view) in a screenshot of the window at W H X Y: its top is the first
# row of the document bar's colour down the window's right part, its left edge where that colour
# (or the active tab's light top edge) ends going left along the row of the tabs' top edges. Prints
# "TOP LEFT" (empty when not found).
document_area() {
  local shot=$1 w=$2 h=$3 x=$4 y=$5 probe top="" left n
  probe=$((x + w - 30))
  n=0
  while read -r c; do
    if [ "$c" = "#A9A9A9" ]; then top=$((y + n)); break; fi
    n=$((n + 1))
  done < <(column_colours "$shot" "$probe" "$y" $((h / 2)))
  [ -n "$top" ] || return 0
  left=$probe
  mapfile -t row < <(row_colours "$shot" "$x" $((top + 3)) $((probe - x + 1)))
  for ((i = probe - x; i >= 0; i--)); do
    [ "${row[$i]}" = "#A9A9A9" ] || [ "${row[$i]}" = "#DEDEDE" ] || break
    left=$((x + i))
  done
  echo "$top $left"
}
# "FIRST LAST" of the active tab's light top edge on the row of the tabs' top edges, as offsets
# from the document area's left edge (empty when there is none).
active_tab() {
  local shot=$1 top=$2 left=$3 a0="" a1="" i
  mapfile -t tabs < <(row_colours "$shot" "$left" $((top + 3)) 400)
  for ((i = 0; i < ${#tabs[@]}; i++)); do
    if [ "${tabs[$i]}" = "#DEDEDE" ]; then [ -n "$a0" ] || a0=$i; a1=$i; elif [ -n "$a0" ]; then break; fi
  done
  [ -n "$a0" ] && echo "$a0 $a1"
  return 0
}
# Whether the rectangle holds pixels lighter than #E0E0E0 (a caption drawn in light text on the bar).
has_light_pixels() {
  [ "$4" -gt 0 ] && [ "$5" -gt 0 ] || return 1
  local max
  max=$(convert "$1" -crop "${4}x${5}+$2+$3" +repage -colorspace Gray -format '%[fx:int(255*maxima)]' info:)
  [ "$max" -gt 224 ]
}
# Records the window tree, the screenshot and the document area of this moment under the name.
snapshot() {
  local name=$1 w h x y
  xwininfo -root -tree > "$tmp/$name.tree"
  import -window root "$tmp/$name.png"
  cp "$tmp/$name.png" "$out/$name.png"
  read -r w h x y <<< "$(geometry "$tmp/$name.tree" "\"$caption")"
  echo "${name}_window=$w $h $x $y" >> "$tmp/session.env"
  [ -n "${w:-}" ] || return 0
  read -r top left <<< "$(document_area "$tmp/$name.png" "$w" "$h" "$x" "$y")"
  echo "${name}_area=${top:-} ${left:-}" >> "$tmp/session.env"
  [ -n "${left:-}" ] || return 0
  echo "${name}_tab=$(active_tab "$tmp/$name.png" "$top" "$left")" >> "$tmp/session.env"
}
# The number of visible top-level windows captioned with the program's caption (taken literally).
main_windows() {
  xdotool search --onlyvisible --name "^$(sed 's/[][\\.^$*+?(){}|]/\\&/g' <<< "$caption")" 2> /dev/null | wc -l
}
HELPERS

bash "$xvfb_free" -s "-screen 0 1024x768x24" bash -c '
  tmp=$1 out=$2 caption=$3 limit=$4
  . "$tmp/helpers.sh"
  : > "$tmp/session.env"
  (cd "$tmp/home" && exec "$tmp/inst/zeb" "$tmp/file1.txt") > "$tmp/first.txt" 2>&1 &
  pid=$!
  if ! wait_started; then echo "started=no" >> "$tmp/session.env"; kill "$pid"; wait "$pid"; exit 0; fi
  echo "started=yes" >> "$tmp/session.env"
  sleep 2
  snapshot before

  # The second start, watched meanwhile: the most main windows seen at once, and whether any
  # window of the second process showed.
  start=$(date +%s%N)
  (cd "$tmp" && exec timeout 30 "$tmp/inst/zeb" file3.txt) > "$tmp/second.txt" 2>&1 &
  second=$!
  most=0 own=0
  while kill -0 "$second" 2> /dev/null; do
    n=$(main_windows); [ "$n" -le "$most" ] || most=$n
    for child in $(pgrep -P "$second" 2> /dev/null) "$second"; do
      [ -z "$(xdotool search --onlyvisible --pid "$child" 2> /dev/null)" ] || own=1
    done
    sleep 0.05
  done
  code=0
  wait "$second" || code=$?
  echo "second_exit=$code" >> "$tmp/session.env"
  echo "second_ms=$(( ($(date +%s%N) - start) / 1000000 ))" >> "$tmp/session.env"
  echo "second_most_windows=$most" >> "$tmp/session.env"
  echo "second_own_window=$own" >> "$tmp/session.env"
  sleep 2
  echo "windows_after=$(main_windows)" >> "$tmp/session.env"
  snapshot second_instance

  # The tab left of the active one shows the first file.
  read -r w h x y <<< "$(geometry "$tmp/second_instance.tree" "\"$caption")"
  if [ -n "${w:-}" ]; then
    read -r top left <<< "$(document_area "$tmp/second_instance.png" "$w" "$h" "$x" "$y")"
    read -r a0 _ <<< "$(active_tab "$tmp/second_instance.png" "${top:-0}" "${left:-0}")"
    if [ -n "${left:-}" ] && [ "${a0:-0}" -gt 20 ]; then
      xdotool mousemove $((left + a0 / 2)) $((top + 14)) click 1; sleep 1
      xwininfo -root -tree > "$tmp/first_tab.tree"
    fi
  fi

  window=$(xdotool search --name "^Zeb Demonstration " | head -n 1)
  xdotool windowactivate --sync "$window" 2> /dev/null || xdotool windowfocus --sync "$window"
  xdotool key --window "$window" alt+f
  sleep 1
  xdotool key x
  for _ in $(seq 1 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2> /dev/null; then echo "exit=still running" >> "$tmp/session.env"; kill -TERM "$pid"; fi
  code=0
  wait "$pid" || code=$?
  kill -0 "$pid" 2> /dev/null || echo "exit=$code" >> "$tmp/session.env"
' bash "$tmp" "$out" "$caption" "$handoff_limit"

. "$tmp/helpers.sh"
set -e
failed=0
pass() { echo "ok: $*"; }
fail() { echo "FAILED: $*"; failed=1; }
check() { if [ "$2" = "$3" ]; then pass "$1: $2"; else fail "$1: $2, expected $3"; fi; }
value() { grep -E "^$2=" "$tmp/$1.env" | tail -n 1 | cut -d= -f2- || true; }
titled() { if [ -f "$tmp/$1.tree" ]; then grep -cF "\"$caption - $tmp/$2\"" "$tmp/$1.tree" || true; else echo "not recorded"; fi; }
keep() { cp "$tmp"/*.txt "$tmp"/*.env "$tmp"/*.tree "$out/" 2> /dev/null || true; }

echo "== zeb file1.txt"
if [ "$(value session started)" != yes ]; then
  fail "the start-up did not end"; cat "$tmp/first.txt"; keep; exit 1
fi
read -r w h x y <<< "$(value session before_window)"
if [ -z "${w:-}" ]; then
  fail "no window captioned \"$caption\""; grep -F "Zeb" "$tmp/before.tree" || true; cat "$tmp/first.txt"; keep; exit 1
fi
check "the caption names the first file" "$(titled before file1.txt)" 1
read -r b0 _ <<< "$(value session before_tab)"
if [ -z "${b0:-}" ]; then fail "no active tab in the document bar"; else pass "the active tab begins ${b0} pixels into the document bar"; fi

echo "== zeb file3.txt while it runs"
check "the second start ended with" "$(value session second_exit)" 0
ms=$(value session second_ms)
if [ "${ms:-99999}" -le $((handoff_limit * 1000)) ]; then
  pass "the second start ended after $ms ms"
else
  fail "the second start took $ms ms (more than $handoff_limit s)"
fi
check "main windows at most while the second start ran" "$(value session second_most_windows)" 1
check "windows the second start showed" "$(value session second_own_window)" 0
check "main windows afterwards" "$(value session windows_after)" 1
check "the running window's caption names the handed-over file" "$(titled second_instance file3.txt)" 1
read -r top left <<< "$(value session second_instance_area)"
read -r a0 a1 <<< "$(value session second_instance_tab)"
if [ -z "${top:-}" ] || [ -z "${left:-}" ]; then
  fail "no document area after the hand-over"
elif [ -z "${a0:-}" ]; then
  fail "no active tab after the hand-over"
else
  # One tab before the active one: the active tab starts further right than the only tab did, and
  # the strip left of it holds the other tab's caption.
  if [ "$a0" -gt $(( ${b0:-0} + 20 )) ]; then
    pass "the active tab now begins $a0 pixels into the document bar, after another tab"
  else
    fail "the active tab begins $a0 pixels into the document bar: no tab before it"
  fi
  if has_light_pixels "$tmp/second_instance.png" $((left + 2)) $((top + 6)) $((a0 - 4)) 16; then
    pass "the tab before the active one shows a caption"
  else
    fail "the strip before the active tab shows no caption"
  fi
fi
check "a click on the tab before it shows the first file" "$(titled first_tab file1.txt)" 1
if grep -q . "$tmp/second.txt"; then echo "the second start wrote:"; cat "$tmp/second.txt"; fi

echo "== File, Exit"
check "the first zeb ended after E&xit with" "$(value session exit)" 0
keep
echo "screenshots kept in $out"
exit $failed
