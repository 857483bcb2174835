#!/usr/bin/env bash
# Remakes doc/screenshot.png, the README's picture, from the real program in xterm.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-missing.sh cmake ninja-build g++ python3 xvfb xterm xdotool imagemagick procps fonts-dejavu-core
cmake -S . -B build-screenshot -G Ninja >/dev/null
cmake --build build-screenshot >/dev/null
python3 scripts/screenshot.py build-screenshot/furniture
echo "doc/screenshot.png"
