#!/usr/bin/env bash
# The include-order check on a small fixture tree: a clean tree passes; a lower folder including a
# higher one's header fails (in the runtime and between host folders alike), and the report names
# the file, its line and the include; a system or third-party header outside the allow-list of its
# folder fails in the same way.
set -u
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/base" "$tree/platform/gui/qt" "$tree/common" "$tree/client" "$tree/vfs" "$tree/catalog"
printf '#pragma once\n' > "$tree/base/RT_Text.h"
printf '#include "base/RT_Text.h"\n' > "$tree/platform/Files.h"
printf '#include "platform/Files.h"\n' > "$tree/platform/gui/Images.cpp"
printf '#include "platform/gui/Images.h"\n#include <QtGui/QImage>\n' > "$tree/platform/gui/qt/Images.cpp"
printf '#include "platform/gui/Images.h"\n' > "$tree/common/Draw.cpp"
printf '#include "vfs/Drives.h"\n' > "$tree/client/Open.cpp"
printf '#include "catalog/Servers.h"\n' > "$tree/vfs/Drives.cpp"

fail() { echo "FAILED: $*"; exit 1; }
out=$("$check" "$tree") || fail "a clean tree was refused: $out"

printf '#pragma once\n#include "common/Draw.h"\n' > "$tree/platform/Files.h"
printf '#include <QtCore/QString>\n' > "$tree/common/Text.cpp"
printf '#include <QtGui/QPainter>\n' > "$tree/platform/gui/Canvas.cpp"
printf '#include "client/Open.h"\n' > "$tree/catalog/Servers.cpp"
out=$("$check" "$tree") && fail "an upward include passed"
echo "$out"
grep -qx 'platform/Files.h:2: includes "common/Draw.h" (folder common is above folder platform)' <<<"$out" \
  || fail "the upward include is not named"
grep -qx 'common/Text.cpp:1: includes <QtCore/QString> (Qt is reached only in platform/gui/qt)' <<<"$out" \
  || fail "the Qt include outside the windowing layer is not named"
grep -qx 'platform/gui/Canvas.cpp:1: includes <QtGui/QPainter> (Qt is reached only in platform/gui/qt)' <<<"$out" \
  || fail "the Qt include in a class-library file of the windowing layer is not named"
grep -qx 'catalog/Servers.cpp:1: includes "client/Open.h" (folder client is above folder catalog)' <<<"$out" \
  || fail "the upward include between host folders is not named"
[ "$(wc -l <<<"$out")" -eq 4 ] || fail "more than the four offending includes were reported"

# System and third-party headers: the standard library everywhere, the system's headers in platform/,
# a folder's own named needs (ICU in base/); anything else outside platform/ is refused.
printf '#pragma once\n#include "base/RT_Text.h"\n' > "$tree/platform/Files.h"
rm "$tree/common/Text.cpp" "$tree/platform/gui/Canvas.cpp" "$tree/catalog/Servers.cpp"
printf '#include <sys/stat.h>\n#include <curl/curl.h>\n#include <cstdio>\n' > "$tree/platform/Files.cpp"
printf '#include <unicode/uchar.h>\n#include <cstdint>\n' > "$tree/base/RT_Text.cpp"
printf '#include <xcb/xcb.h>\n' > "$tree/platform/gui/qt/Keys.cpp"
out=$("$check" "$tree") || fail "allowed system headers were refused: $out"
printf '#include <string>\n\n#include <sys/stat.h>\n' > "$tree/common/Stat.cpp"
printf '#include <unicode/uchar.h>\n' > "$tree/vfs/Names.cpp"
printf '#include <xcb/xcb.h>\n' > "$tree/platform/gui/Keys.cpp"
out=$("$check" "$tree") && fail "a system header outside platform passed"
echo "$out"
grep -qx 'common/Stat.cpp:3: includes <sys/stat.h> (not on the allow-list of system and third-party headers of folder common)' <<<"$out" \
  || fail "the system header outside platform is not named"
grep -qx 'vfs/Names.cpp:1: includes <unicode/uchar.h> (not on the allow-list of system and third-party headers of folder vfs)' <<<"$out" \
  || fail "a header allowed only in base is not refused elsewhere"
grep -qx 'platform/gui/Keys.cpp:1: includes <xcb/xcb.h> (not on the allow-list of system and third-party headers of folder platform/gui)' <<<"$out" \
  || fail "a back-end library header in a class-library file of the windowing layer is not named"
[ "$(wc -l <<<"$out")" -eq 3 ] || fail "more than the three refused system headers were reported"
