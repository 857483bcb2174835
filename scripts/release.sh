#!/usr/bin/env bash
# Makes every package of a release from the last commit, each in a build of
# its own without the tests, into build-release/packages with SHA256SUMS
# beside them. Needs what the test command installs (scripts/test.sh).
#
#   bash scripts/release.sh
#   (cd build-release/packages && sha256sum -c SHA256SUMS)
set -euo pipefail
cd "$(dirname "$0")/.."
git diff --quiet HEAD || { echo "commit the changes first: the packages are dated by the last commit" >&2; exit 1; }
out=build-release/packages
rm -rf "$out"
mkdir -p "$out"
# preset: the generators of its packages
declare -A generators=([gcc]="DEB RPM" [arm64]="DEB RPM" [musl-x86_64]=TGZ [musl-aarch64]=TGZ [windows]=ZIP)
for preset in gcc arm64 musl-x86_64 musl-aarch64 windows; do
  build=build-release/build-$preset
  cmake --preset "$preset" -B "$build" -DBUILD_TESTING=OFF --no-warn-unused-cli >/dev/null
  cmake --build "$build" >/dev/null
  for generator in ${generators[$preset]}; do
    (cd "$build" && cpack -G "$generator" -B "$PWD/../packages" >/dev/null)
  done
done
rm -rf "$out/_CPack_Packages"
(cd "$out" && sha256sum -- * >SHA256SUMS && cat SHA256SUMS)
