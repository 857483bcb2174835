#!/usr/bin/env bash
# Runs one fuzz target for FUZZ_SECONDS (default 20) from its seeds; its own
# findings are kept in WORK, and a crash's input beside them.
#   run_fuzz.sh TARGET SEEDS WORK
set -euo pipefail
target=$1 seeds=$2 work=$3
name=$(basename "$target")
mkdir -p "$work/corpus/$name"
log="$work/$name.log"
status=0
"$target" -max_total_time="${FUZZ_SECONDS:-20}" -timeout=10 -artifact_prefix="$work/$name-" \
  "$work/corpus/$name" "$seeds" >"$log" 2>&1 || status=$?
if ((status != 0)); then
  tail -n 60 "$log"
  exit "$status"
fi
grep -E '^Done' "$log"
