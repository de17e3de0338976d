#!/usr/bin/env bash
# Runs every benchmark built in the given build folder and prints the figures.
set -euo pipefail
build=${1:-build}
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 "${@:2}"
done
# The performance table: start-up, memory, idle CPU and frame work of the
# game beside a bare SDL program, under its own Xvfb.
if command -v Xvfb >/dev/null && command -v python3 >/dev/null; then
  echo "== performance table"
  python3 "$(dirname "$0")/../bench/perf_table.py" "$build"
fi
