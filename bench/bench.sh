#!/usr/bin/env bash
# Builds and runs every benchmark, then prints the suite's table: each figure against its floor
# measured in the same run, and the target it is held to.
#   bench/bench.sh                  everything (the idle figure takes two minutes)
#   bench/bench.sh FILTER           only benchmarks whose name matches FILTER (a regex)
#   QD_IDLE_SECONDS=20 bench/bench.sh   a shorter idle measurement
set -euo pipefail
cd "$(dirname "$0")/.."
./test.sh --build-only
export QT_QPA_PLATFORM=offscreen
filter="${1:-.}"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
shopt -s nullglob
for b in build/bench/*_bench; do
  name=$(basename "$b")
  echo "== $name"
  # One benchmark that fails is reported and leaves the others to run.
  "$b" --benchmark_filter="$filter" --benchmark_out="$out/$name.json" --benchmark_out_format=json ||
    echo "!! $name ended with status $?"
done
python3 bench/summary.py "$out"/*.json
