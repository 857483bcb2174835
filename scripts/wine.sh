#!/usr/bin/env bash
# Starts the Windows build (build-windows/furniture.exe) under Wine, without
# Wine's own diagnostics, in a Wine prefix of its own beside the build rather
# than in ~/.wine; set WINEPREFIX to use another.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" WINEPREFIX=${WINEPREFIX:-$root/build-windows/wineprefix}
# The first run makes the prefix, which Wine reports at length; without
# winemenubuilder, Wine writes no menu folders into the home folder.
[[ -e "$WINEPREFIX/system.reg" ]] || "$wine" wineboot --init >/dev/null 2>&1
exec "$wine" "$root/build-windows/furniture.exe" "$@"
