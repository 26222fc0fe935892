#!/usr/bin/env bash
# Builds and runs every benchmark. Targets are printed by each benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
./test.sh --build-only
export QT_QPA_PLATFORM=offscreen
shopt -s nullglob
for b in build/bench/*_bench; do
  echo "== $(basename "$b")"
  "$b" "$@"
done
