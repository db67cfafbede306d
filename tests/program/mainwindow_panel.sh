#!/usr/bin/env bash
# The main window with the demonstration panel, under Xvfb, driven with xdotool, in three runs on
# one copy of the demonstration installation and one set of user folders:
#  1. "zeb file1.txt file2.txt": one main window captioned with the second file (the active one),
#     its main menu and toolbars, the panel "Text Files" docked at the left listing the documents,
#     the two documents in tabs to the right of it (screenshot "before"); a click on the first tab
#     shows the first document, one on the second the second again. The panel's splitter is
#     dragged 100 pixels to the right, which widens the panel by 100; then "&File", "E&xit" (Alt+F,
#     X) ends zeb through its shut-down with exit code 0. The user layout UserTools.TLT is then
#     there, holding the menu and toolbar layouts, a frame docked at the left 300 wide (the default
#     200 plus the drag) with the panel, and no temporary layout file is left over.
#  2. "zeb" without arguments: the panel is at the left again at its new width, both documents are
#     reopened in tabs with the second one active (screenshot "after"), and a click on the first tab
#     shows the first. The panel is then dragged by its header from the left edge to the right
#     edge of the window and released 40 pixels inside the right edge (a point less than 100 pixels
#     from a client edge where no other frame is docked docks there): it docks at the right (the
#     document area now begins at the window's left). "&File", "E&xit" ends zeb with exit code 0;
#     the user layout was replaced by a new file (another inode; the temporary gone) and holds the
#     panel's frame docked at the right, still 300 wide.
#  3. "zeb" again: the panel stands docked at the right (screenshot "moved"): the document area
#     begins at the window's left and the panel's header, with its caption and rows, stands right of
#     it. A termination request ends zeb through its shut-down (its own shut-down log holds the
#     closing of the documents); the user layout, which holds this arrangement already, is left as
#     it was (the same file, not written again), the frame still at the right.
# The screenshots stay in the output folder. Every check runs and reports; the exit code is 1 when
# any failed.
# Usage: mainwindow_panel.sh <zeb> <System folder> <output folder>
# Exit code 77 (skipped) without xvfb-run, xdotool, ImageMagick or xwininfo.
set -euo pipefail
# xvfb-run on a display number no parallel test run takes at the same time.
xvfb_free="$(cd "$(dirname "$0")/../scripts" && pwd)/xvfb_free.sh"
zeb=$1
system=$2
out=$3
for tool in xvfb-run xdotool import convert xwininfo; do
  if ! command -v "$tool" > /dev/null; then
    echo "$tool is not installed: main window panel check skipped"
    exit 77
  fi
done
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.txt "$out"/*.tree "$out"/*.env "$out"/*.TLT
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
printf 'second file\n' > "$tmp/file2.txt"
caption="Zeb Demonstration (1.0)"
panel_width=200  # a frame's docked width when no layout gives another
drag=100

# The session's steps run inside xvfb-run and leave their findings in $tmp/<run>.* files: the
# window trees, the screenshots (copied to the output folder) and key=value lines in <run>.env.
# The helpers are shared by the runs.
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
# row of the document bar's colour down the window's right part (above a panel docked there, the
# dock site's margin of that colour); along the row of the tabs' top edges it is the longest run of
# that colour and the active tab's light top edge (the rows above run on over the dock site's margin
# above a docked panel). Prints "TOP LEFT RIGHT" (empty when not found).
document_area() {
  local shot=$1 w=$2 h=$3 x=$4 y=$5 probe top="" n start=-1 best=0 left right
  probe=$((x + w - 30))
  n=0
  while read -r c; do
    if [ "$c" = "#A9A9A9" ]; then top=$((y + n)); break; fi
    n=$((n + 1))
  done < <(column_colours "$shot" "$probe" "$y" $((h / 2)))
  [ -n "$top" ] || return 0
  mapfile -t row < <(row_colours "$shot" "$x" $((top + 3)) "$w")
  row+=("end")
  for ((i = 0; i < ${#row[@]}; i++)); do
    if [ "${row[$i]}" = "#A9A9A9" ] || [ "${row[$i]}" = "#DEDEDE" ]; then
      [ "$start" -ge 0 ] || start=$i
    elif [ "$start" -ge 0 ]; then
      if [ $((i - start)) -gt "$best" ]; then best=$((i - start)); left=$((x + start)); right=$((x + i - 1)); fi
      start=-1
    fi
  done
  if [ "$best" -gt 0 ]; then echo "$top $left $right"; fi
}
# Whether the rectangle holds pixels darker than #505050 (text).
has_dark_pixels() {
  [ "$4" -gt 0 ] && [ "$5" -gt 0 ] || return 1
  local min
  min=$(convert "$1" -crop "${4}x${5}+$2+$3" +repage -colorspace Gray -format '%[fx:int(255*minima)]' info:)
  [ "$min" -lt 80 ]
}
# Records the window, the screenshot and the document area of this moment under the name.
snapshot() {
  local name=$1 w h x y area
  xwininfo -root -tree > "$tmp/$name.tree"
  import -window root "$tmp/$name.png"
  cp "$tmp/$name.png" "$out/mainwindow_panel_$name.png"
  read -r w h x y <<< "$(geometry "$tmp/$name.tree" "\"$caption")"
  echo "${name}_window=$w $h $x $y" >> "$tmp/$run.env"
  area=$(document_area "$tmp/$name.png" "$w" "$h" "$x" "$y")
  echo "${name}_area=$area" >> "$tmp/$run.env"
}
# Ends zeb through "&File", "E&xit" (Alt+F, X), recording how many windows the menu opened and the
# exit code.
exit_by_menu() {
  local window shown code=0
  window=$(xdotool search --name "^Zeb Demonstration " | head -n 1)
  xdotool windowactivate --sync "$window" 2> /dev/null || xdotool windowfocus --sync "$window"
  # The opened menu is a top-level window of its own.
  shown=$(xdotool search --onlyvisible --name "" 2> /dev/null | wc -l)
  xdotool key --window "$window" alt+f
  sleep 1
  echo "menu_windows=$(( $(xdotool search --onlyvisible --name "" 2> /dev/null | wc -l) - shown ))" >> "$tmp/$run.env"
  xdotool key x
  for _ in $(seq 1 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2> /dev/null; then echo "exit=still running" >> "$tmp/$run.env"; kill -TERM "$pid"; fi
  wait "$pid" || code=$?
  kill -0 "$pid" 2> /dev/null || echo "exit=$code" >> "$tmp/$run.env"
}
# Ends zeb by a termination request, recording the exit code.
exit_by_termination() {
  local code=0
  kill -TERM "$pid"
  wait "$pid" || code=$?
  echo "exit=$code" >> "$tmp/$run.env"
}
HELPERS

# ---- Run 1: two files, the drag, File Exit -------------------------------------------------------
bash "$xvfb_free" -s "-screen 0 1024x768x24" bash -c '
  tmp=$1 out=$2 caption=$3 drag=$4 run=run1
  . "$tmp/helpers.sh"
  : > "$tmp/$run.env"
  "$tmp/inst/zeb" "$tmp/file1.txt" "$tmp/file2.txt" > "$tmp/$run.txt" 2>&1 &
  pid=$!
  if ! wait_started; then echo "started=no" >> "$tmp/$run.env"; kill "$pid"; wait "$pid"; exit 0; fi
  echo "started=yes" >> "$tmp/$run.env"
  sleep 2
  snapshot before
  read -r w h x y <<< "$(geometry "$tmp/before.tree" "\"$caption")"
  read -r top left _ <<< "$(document_area "$tmp/before.png" "$w" "$h" "$x" "$y")"
  # Both documents in tabs: the first tab (3 pixels in from the document bar'"'"'s left and top) shows
  # the first document, the active tab (the lighter one) the second again.
  if [ -n "${left:-}" ]; then
    mapfile -t tabs < <(row_colours "$tmp/before.png" "$left" $((top + 3)) 400)
    a0="" a1=""
    for ((i = 0; i < ${#tabs[@]}; i++)); do
      if [ "${tabs[$i]}" = "#DEDEDE" ]; then [ -n "$a0" ] || a0=$i; a1=$i; elif [ -n "$a0" ]; then break; fi
    done
    xdotool mousemove $((left + 35)) $((top + 14)) click 1; sleep 1
    xwininfo -root -tree > "$tmp/first_tab.tree"
    if [ -n "$a0" ]; then
      xdotool mousemove $((left + (a0 + a1) / 2)) $((top + 14)) click 1; sleep 1
      xwininfo -root -tree > "$tmp/second_tab.tree"
    fi
  fi
  # The splitter lies at the left edge of the document area, when a panel stands there: it is grabbed
  # one pixel inside that edge (the next offset is tried while a drag moved nothing).
  if [ -n "${left:-}" ] && [ $((left - x)) -gt 50 ]; then
    sy=$((y + h / 2))
    for offset in -1 0 -2 1 2 3; do
      sx=$((left - offset))
      echo "splitter_grab=$sx $sy" >> "$tmp/$run.env"
      xdotool mousemove "$sx" "$sy"; sleep 0.3
      xdotool mousedown 1; sleep 0.3
      xdotool mousemove $((sx + drag / 2)) "$sy"; sleep 0.3
      xdotool mousemove $((sx + drag)) "$sy"; sleep 0.3
      xdotool mouseup 1; sleep 1
      snapshot dragged
      read -r _ moved _ <<< "$(document_area "$tmp/dragged.png" "$w" "$h" "$x" "$y")"
      [ "${moved:-$left}" = "$left" ] || break
    done
  fi
  exit_by_menu
' bash "$tmp" "$out" "$caption" "$drag"

. "$tmp/helpers.sh"
set -e
failed=0
pass() { echo "ok: $*"; }
fail() { echo "FAILED: $*"; failed=1; }
check() { if [ "$2" = "$3" ]; then pass "$1: $2"; else fail "$1: $2, expected $3"; fi; }
value() { grep -E "^$2=" "$tmp/$1.env" | tail -n 1 | cut -d= -f2- || true; }
layout_file() { find "$tmp/config" "$tmp/data" -name UserTools.TLT 2> /dev/null | head -n 1; }
# The docked width of the frame holding the panel in the user layout (the default when not written),
# and its dock site keyword (left when not written); empty when no frame holds the panel.
frame_of_panel() {
  awk -v want="'Text Files'" '
    { sub(/\r$/, "") }
    /^  FrameLayout/ { inframe = 1; width = ""; site = ""; state = ""; found = 0; next }
    inframe && /^    FrameDockedWidth=/ { split($0, a, "="); width = a[2] }
    inframe && /^    FrameDockSite=/ { split($0, a, "="); site = a[2] }
    inframe && /^    FrameState=/ { split($0, a, "="); state = a[2] }
    inframe && /PanelName=/ { split($0, a, "="); if (a[2] == want) found = 1 }
    inframe && /^  End/ { if (found) { print (width == "" ? "default" : width), (site == "" ? "DockSiteLeft" : site), (state == "" ? "FrameStateDocked" : state); exit } inframe = 0 }
  ' "$1"
}
# Whether the user layout was saved the way its content asks: a changed layout replaces the file
# (another inode than the previous run left), one that the file holds already leaves the file as it
# was (the same inode and bytes); the temporary is gone either way. Copies it to the output folder
# as UserTools_<run>.TLT.
check_replaced() {
  local run=$1 previous_inode=$2 previous_copy=$3 file
  file=$(layout_file)
  [ -n "$file" ] || return 0
  cp "$file" "$out/UserTools_$run.TLT"
  if [ -n "$previous_inode" ] && [ "$(stat -c %i "$file")" = "$previous_inode" ]; then
    if cmp -s "$file" "$previous_copy"; then
      pass "UserTools.TLT held this layout already and was left as it was"
    else
      fail "UserTools.TLT was written in place, not replaced"
    fi
  elif [ -n "$previous_inode" ] && cmp -s "$file" "$previous_copy"; then
    fail "UserTools.TLT was written again with the bytes it held"
  else
    pass "UserTools.TLT was replaced by a new file"
  fi
  if [ -e "${file%.TLT}._TLT" ]; then fail "the temporary layout file is left over"; fi
}
check_layout() {
  local file=$1 expected_width=$2 expected_site=$3 frame
  for bar in DemoTextMenu DemoTextToolbar; do
    if grep -qF "BarName='$bar'" "$file"; then pass "the user layout has the bar $bar"; else fail "the user layout has no bar $bar"; fi
  done
  if grep -q "BarActive=False" "$file"; then fail "a bar is inactive in the user layout"; fi
  frame=$(frame_of_panel "$file")
  if [ -z "$frame" ]; then fail "no frame of the user layout holds the panel"; return; fi
  read -r width site state <<< "$frame"
  [ "$width" = default ] && width=200
  check "the panel's frame" "$state $site" "FrameStateDocked $expected_site"
  check "the panel's frame width" "$width" "$expected_width"
}

echo "== run 1: zeb file1.txt file2.txt"
if [ "$(value run1 started)" != yes ]; then
  fail "the start-up did not end"; cat "$tmp/run1.txt"; exit 1
fi
read -r w h x y <<< "$(value run1 before_window)"
if [ -z "${w:-}" ]; then
  fail "no window captioned \"$caption\""; grep -F "Zeb" "$tmp/before.tree" || true; cat "$tmp/run1.txt"; exit 1
fi
check "windows with the caption" "$(grep -cF "\"$caption" "$tmp/before.tree")" 1
check "the caption names the active document" "$(grep -cF "\"$caption - $tmp/file2.txt\"" "$tmp/before.tree")" 1
read -r top1 left1 _ <<< "$(value run1 before_area)"
if [ -z "${top1:-}" ]; then
  fail "no document area (document bar) in the window"
else
  pass "the document area begins at x=$left1, y=$top1 (the window at x=$x)"
  # The bars stand between the caption (28 pixels with its edge) and the document area: the main
  # menu and the toolbar, whose captions are dark text on the bar face.
  if has_dark_pixels "$tmp/before.png" $((x + 4)) $((y + 28)) 300 $((top1 - y - 28)); then
    pass "the bar rows above the document area show items"
  else
    fail "the bar rows above the document area show nothing"
  fi
  if [ $((left1 - x)) -ge 100 ]; then
    pass "a panel stands left of the document area, $((left1 - x)) pixels"
    if has_dark_pixels "$tmp/before.png" $((x + 6)) "$top1" $((left1 - x - 12)) 120; then
      pass "the panel shows its caption and rows"
    else
      fail "the panel shows no text"
    fi
  else
    fail "no panel docked at the left: the document area begins $((left1 - x)) pixels from the window's left"
  fi
fi
tab_caption() { if [ -f "$tmp/$1.tree" ]; then grep -cF "\"$caption - $tmp/$2\"" "$tmp/$1.tree" || true; else echo "no tab clicked"; fi; }
check "the first tab shows the first document" "$(tab_caption first_tab file1.txt)" 1
check "the active tab shows the second document again" "$(tab_caption second_tab file2.txt)" 1
if [ -n "$(value run1 splitter_grab)" ]; then
  read -r top2 left2 _ <<< "$(value run1 dragged_area)"
  check "the document area after the drag moved by" "$(( ${left2:-0} - left1 ))" "$drag"
else
  fail "the splitter was not dragged (no panel)"
fi
menu=$(value run1 menu_windows)
if [ "${menu:-0}" -ge 1 ]; then pass "Alt+F opened the menu \"&File\""; else fail "Alt+F opened no menu window"; fi
check "zeb ended after E&xit with" "$(value run1 exit)" 0
layout=$(layout_file)
first_inode=""
if [ -z "$layout" ]; then
  fail "no UserTools.TLT was written"
else
  pass "the user layout: $layout"
  cp "$layout" "$out/UserTools_run1.TLT"
  first_inode=$(stat -c %i "$layout")
  if [ -e "${layout%.TLT}._TLT" ]; then fail "the temporary layout file is left over"; fi
  check_layout "$layout" $((panel_width + drag)) DockSiteLeft
fi

# ---- Run 2: no arguments, the panel dragged to the right edge, File Exit ----------------------------
rm -f "$tmp"/data/*/ZEB_Startup.log
bash "$xvfb_free" -s "-screen 0 1024x768x24" bash -c '
  tmp=$1 out=$2 caption=$3 run=run2
  . "$tmp/helpers.sh"
  : > "$tmp/$run.env"
  "$tmp/inst/zeb" > "$tmp/$run.txt" 2>&1 &
  pid=$!
  if ! wait_started; then echo "started=no" >> "$tmp/$run.env"; kill "$pid"; wait "$pid"; exit 0; fi
  echo "started=yes" >> "$tmp/$run.env"
  sleep 2
  snapshot after
  read -r w h x y <<< "$(geometry "$tmp/after.tree" "\"$caption")"
  read -r top left _ <<< "$(document_area "$tmp/after.png" "$w" "$h" "$x" "$y")"
  if [ -n "${left:-}" ]; then
    # The first tab lies 3 pixels in from the document bar'"'"'s left and top.
    xdotool mousemove $((left + 35)) $((top + 14)) click 1
    sleep 1
    xwininfo -root -tree > "$tmp/clicked.tree"
  fi
  # The panel'"'"'s header (23 rows from 3 below the document area'"'"'s top, across the panel left of
  # it) is pressed in its middle and dragged in steps of at most 8 pixels to 40 pixels inside the
  # window'"'"'s right edge, half-way down, where the button is released.
  if [ -n "${left:-}" ] && [ $((left - x)) -gt 50 ]; then
    hx=$(( (x + left) / 2 )) hy=$((top + 14))
    tx=$((x + w - 40)) ty=$((y + h / 2))
    echo "panel_grab=$hx $hy" >> "$tmp/$run.env"
    xdotool mousemove "$hx" "$hy"; sleep 0.3
    xdotool mousedown 1; sleep 0.3
    n=$(( (tx - hx) / 8 + 1 ))
    for ((i = 1; i <= n; i++)); do
      xdotool mousemove $((hx + (tx - hx) * i / n)) $((hy + (ty - hy) * i / n)); sleep 0.02
    done
    sleep 0.5
    xdotool mouseup 1; sleep 1
    snapshot dropped
  fi
  exit_by_menu
' bash "$tmp" "$out" "$caption"

echo "== run 2: zeb"
second_inode=""
if [ "$(value run2 started)" != yes ]; then
  fail "the second start-up did not end"; cat "$tmp/run2.txt"
else
  check "the caption names the same active document" "$(grep -cF "\"$caption - $tmp/file2.txt\"" "$tmp/after.tree")" 1
  read -r top3 left3 _ <<< "$(value run2 after_area)"
  if [ -z "${top3:-}" ] || [ -z "${top1:-}" ]; then
    fail "no document area to compare"
  else
    check "the panel's new width: the document area begins at" "$((left3 - x))" "$((left1 - x + drag))"
  fi
  if [ -f "$tmp/clicked.tree" ]; then
    check "the first tab shows the first document" "$(grep -cF "\"$caption - $tmp/file1.txt\"" "$tmp/clicked.tree")" 1
  else
    fail "no tab to click"
  fi
  if [ -n "$(value run2 panel_grab)" ]; then
    read -r top4 left4 _ <<< "$(value run2 dropped_area)"
    if [ -n "${left4:-}" ] && [ $((left4 - x)) -lt 50 ]; then
      pass "after the drag the document area begins at the window's left (x=$left4)"
    else
      fail "after the drag the document area does not begin at the window's left (${left4:-no document area})"
    fi
  else
    fail "the panel's header was not dragged (no panel at the left)"
  fi
  check "zeb ended after E&xit with" "$(value run2 exit)" 0
  layout=$(layout_file)
  if [ -z "$layout" ]; then
    fail "no UserTools.TLT after the second run"
  else
    check_replaced run2 "$first_inode" "$out/UserTools_run1.TLT"
    second_inode=$(stat -c %i "$layout")
    check_layout "$layout" $((panel_width + drag)) DockSiteRight
  fi
fi

# ---- Run 3: no arguments, the panel at the right ---------------------------------------------------
rm -f "$tmp"/data/*/ZEB_Startup.log "$tmp"/data/*/ZEB_Shutdown.log
bash "$xvfb_free" -s "-screen 0 1024x768x24" bash -c '
  tmp=$1 out=$2 caption=$3 run=run3
  . "$tmp/helpers.sh"
  : > "$tmp/$run.env"
  "$tmp/inst/zeb" > "$tmp/$run.txt" 2>&1 &
  pid=$!
  if ! wait_started; then echo "started=no" >> "$tmp/$run.env"; kill "$pid"; wait "$pid"; exit 0; fi
  echo "started=yes" >> "$tmp/$run.env"
  sleep 2
  snapshot moved
  exit_by_termination
' bash "$tmp" "$out" "$caption"

echo "== run 3: zeb"
if [ "$(value run3 started)" != yes ]; then
  fail "the third start-up did not end"; cat "$tmp/run3.txt"
else
  read -r w h x y <<< "$(value run3 moved_window)"
  read -r top5 left5 right5 <<< "$(value run3 moved_area)"
  if [ -z "${top5:-}" ]; then
    fail "no document area (document bar) in the window"
  else
    if [ $((left5 - x)) -lt 50 ]; then
      pass "the document area begins at the window's left (x=$left5)"
    else
      fail "the document area begins $((left5 - x)) pixels from the window's left"
    fi
    # The panel's header (its first row in the gradient's first colour, lighter when the panel has
    # the focus) stands right of the document area.
    header=0
    while read -r c; do
      [ "$c" = "#B7D2E5" ] || [ "$c" = "#BCE3FE" ] || break
      header=$((header + 1))
    done < <(row_colours "$tmp/moved.png" $((right5 + 1)) $((top5 + 3)) $((x + w - right5 - 1)))
    if [ "$header" -ge 100 ]; then
      pass "the panel's header stands right of the document area, $header pixels"
      if has_dark_pixels "$tmp/moved.png" $((right5 + 6)) "$top5" $((header - 12)) 120; then
        pass "the panel shows its caption and rows"
      else
        fail "the panel shows no text"
      fi
    else
      fail "no panel's header right of the document area (it ends at x=$right5)"
    fi
  fi
  check "zeb ended on the termination request with" "$(value run3 exit)" 0
  if grep -qs "Closing Documents" "$tmp"/data/*/ZEB_Shutdown.log; then
    pass "the termination request went through the shut-down"
  else
    fail "no shut-down log with the closing of the documents after the termination request"
  fi
  layout=$(layout_file)
  if [ -z "$layout" ]; then
    fail "no UserTools.TLT after the third run"
  else
    check_replaced run3 "$second_inode" "$out/UserTools_run2.TLT"
    check_layout "$layout" $((panel_width + drag)) DockSiteRight
  fi
fi
cp "$tmp"/run*.txt "$tmp"/run*.env "$tmp"/*.tree "$out/" 2> /dev/null || true
echo "screenshots kept in $out"
exit $failed
