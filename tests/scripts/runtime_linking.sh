#!/usr/bin/env bash
# The program and the demonstration server link the one shared runtime from the installation
# folder; the server defines nothing but its factory; the installation folder still runs after it
# is copied elsewhere.
set -u
install=$1
fail() { echo "FAILED: $*"; exit 1; }

runtime=$(realpath -e "$install/libzebrt.so") || fail "no runtime in $install"
# The runtime a module loads, its path resolved.
loaded() { realpath -e "$(ldd "$1" | awk '$1 == "libzebrt.so" { print $3 }')" 2>/dev/null; }
[ "$(loaded "$install/zeb")" = "$runtime" ] || fail "zeb does not load $runtime: $(ldd "$install/zeb" | grep zebrt)"
[ "$(loaded "$install/System/DemoText.so")" = "$runtime" ] \
  || fail "DemoText.so does not load $runtime: $(ldd "$install/System/DemoText.so" | grep zebrt)"

defined=$(nm -D --defined-only "$install/System/DemoText.so" | awk '{print $3}' | sort | tr '\n' ' ')
[ "$defined" = "ServerFactory " ] || fail "DemoText.so defines more than its factory: $defined"
echo "DemoText.so: $(stat -c %s "$install/System/DemoText.so") bytes; libzebrt.so: $(stat -c %s "$runtime") bytes"

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -a "$install" "$copy/moved"
mkdir -p "$copy/home" "$copy/run" && chmod 700 "$copy/run"
[ "$(loaded "$copy/moved/zeb")" = "$(realpath "$copy/moved/libzebrt.so")" ] || fail "the copied zeb loads another runtime"
HOME="$copy/home" XDG_CONFIG_HOME="$copy/home/.config" XDG_DATA_HOME="$copy/home/.local/share" \
  XDG_CACHE_HOME="$copy/home/.cache" XDG_RUNTIME_DIR="$copy/run" TMPDIR="$copy/home" QT_QPA_PLATFORM=offscreen \
  timeout 120 "$copy/moved/zeb" /ShutdownAfterStart </dev/null >"$copy/out.txt" 2>&1
code=$?
[ $code -eq 0 ] || fail "the moved installation ended with $code: $(cat "$copy/out.txt")"
