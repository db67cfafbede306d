#!/usr/bin/env bash
# xvfb-run on a display number of its own. Test runs side by side that ask xvfb-run -a for a free
# number can be given the same one at the same moment and then meet on one display (the later one
# is refused by the other's authorisation). Here a number is taken by creating its reservation
# folder, which only one run can do, among the numbers no X server holds, and given back at the end.
# Usage: xvfb_free.sh [xvfb-run options other than -a and -n] command [argument...]
set -uo pipefail
for n in $(seq 120 999); do
  if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then continue; fi
  if mkdir "/tmp/zeb-xdisplay-$n" 2> /dev/null; then
    trap 'rmdir "/tmp/zeb-xdisplay-'"$n"'" 2> /dev/null' EXIT
    xvfb-run -n "$n" "$@"
    exit $?
  fi
done
echo "no free X display number between 120 and 999" >&2
exit 1
