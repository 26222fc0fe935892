#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the bar with its defaults on the user's display.
set -euo pipefail
cd "$(dirname "$0")"
source .ci/setup.sh
qd_install_missing "${QD_RUN_PACKAGES[@]}"
# Only the two programs (and what they ship): no tests, no benchmarks.
qd_build build -DQD_BUILD_TESTS=OFF -DQD_BUILD_BENCH=OFF
exec build/bin/qordock "$@"
