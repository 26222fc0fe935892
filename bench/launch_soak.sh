#!/usr/bin/env bash
# Launch soak: LAUNCHES (default 10000) launches of a program item through the launch engine
# with tracking on; prints threads, descriptors, memory and zombies before and after, and fails
# on any growth.
#   bench/launch_soak.sh [LAUNCHES]
set -euo pipefail
cd "$(dirname "$0")/.."
./test.sh --build-only >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run"
chmod 700 "$work/run"
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  XDG_CONFIG_DIRS="$work/none" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
  build/bench/launch_soak "${1:-10000}"
