#!/usr/bin/env bash
# Builds in release mode and prints the benchmark table.
#   bash bench/run.sh           the full sizes
#   bash bench/run.sh --small   a quick run that keeps the benchmark working
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-missing.sh cmake ninja-build g++ python3 strace time
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFURNITURE_BENCH=ON >/dev/null
cmake --build build-bench >/dev/null
python3 bench/bench.py --binary build-bench/furniture --floor build-bench/bench/write_floor "$@"
