#!/usr/bin/env bash
# Builds in release mode and prints the benchmark table.
#   bash bench/run.sh           the full sizes
#   bash bench/run.sh --small   a quick run that keeps the benchmark working
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-missing.sh cmake ninja-build g++ python3 python3-pexpect strace time
# Debian's pexpect is the system Python's: another python3 first on the path
# may not have it.
python=python3
"$python" -c 'import pexpect' 2>/dev/null || python=/usr/bin/python3
command -v npm >/dev/null || bash scripts/install-missing.sh nodejs npm
(cd cmake/zig && npm install --ignore-scripts --no-audit --no-fund --loglevel=error)
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFURNITURE_BENCH=ON >/dev/null
cmake --build build-bench >/dev/null
# The static program, for this machine's CPU, as the musl presets build it
# (cmake/zig-linux.cmake), and the start-up floor built the same way.
cmake -S . -B build-bench-static -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/zig-linux.cmake \
  -DFURNITURE_ZIG_TARGET="$(uname -m)-linux-musl" -DCMAKE_BUILD_TYPE=Release -DFURNITURE_BENCH=ON >/dev/null
cmake --build build-bench-static --target furniture do_nothing >/dev/null
"$python" bench/bench.py --binary build-bench/furniture --floor build-bench/bench/write_floor \
  --static build-bench-static/furniture --start-floor build-bench-static/bench/do_nothing \
  --asks-nothing build-bench/bench/asks_nothing "$@"
