#!/usr/bin/env bash
# Makes the packages of each preset named twice, from two clones of this
# repository at different paths, one built after the other, and fails unless
# each package is the same byte for byte. A clone is HEAD with the changes
# this working tree holds, its new files among them. Only the program and the
# packages are built (BUILD_TESTING=OFF): the packages hold nothing else.
#
#   bash tests/package/reproducible.sh gcc windows musl-x86_64
#
# musl-*: the static program's .tar.gz (Zig, from this tree's
# cmake/zig/node_modules); windows: the ZIP; gcc and the other CPUs' presets:
# the Debian and the RPM package.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
(($#)) || { echo "usage: $0 PRESET..." >&2; exit 2; }
git -C "$source" rev-parse --git-dir >/dev/null 2>&1 || { echo "$source is no git clone" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset SOURCE_DATE_EPOCH # the packaging takes the last commit's time itself

clone() {
  git clone --quiet --shared "$source" "$1"
  git -C "$source" diff HEAD --binary >"$work/changes"
  [[ ! -s "$work/changes" ]] || git -C "$1" apply "$work/changes"
  (cd "$source" && git ls-files -z --others --exclude-standard | xargs -0 -r cp --parents -t "$1")
  if [[ -d "$source/cmake/zig/node_modules" ]]; then # linked where it can be: the paths differ all the same
    cp -al "$source/cmake/zig/node_modules" "$1/cmake/zig/" 2>/dev/null || cp -r "$source/cmake/zig/node_modules" "$1/cmake/zig/"
  fi
}

# package CLONE PRESET OUTPUT: the preset's packages, made in OUTPUT.
package() {
  cmake --preset "$2" -S "$1" -DBUILD_TESTING=OFF --no-warn-unused-cli >/dev/null
  cmake --build "$1/build-$2" >/dev/null
  local generators=(DEB RPM) generator
  case $2 in
    musl-*) generators=(TGZ) ;;
    windows*) generators=(ZIP) ;;
  esac
  for generator in "${generators[@]}"; do
    (cd "$1/build-$2" && cpack -G "$generator" -B "$3" >/dev/null)
  done
  rm -rf "$3/_CPack_Packages"
}

clone "$work/a/furniture"
clone "$work/second/clone/at/a/longer/path"
status=0
for preset; do
  package "$work/a/furniture" "$preset" "$work/packages-a-$preset"
  package "$work/second/clone/at/a/longer/path" "$preset" "$work/packages-b-$preset"
  names=$(ls "$work/packages-a-$preset")
  if [[ -z "$names" || "$names" != "$(ls "$work/packages-b-$preset")" ]]; then
    echo "$preset: packages made, first clone:" $names "; second:" $(ls "$work/packages-b-$preset") >&2
    status=1
    continue
  fi
  for name in $names; do
    if cmp -s "$work/packages-a-$preset/$name" "$work/packages-b-$preset/$name"; then
      echo "the same from both clones: $name"
    else
      echo "DIFFERENT from the two clones: $name" >&2
      status=1
    fi
  done
done
exit $status
