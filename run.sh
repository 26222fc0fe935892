#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the bar with its defaults on the user's display.
set -euo pipefail
cd "$(dirname "$0")"
source .ci/setup.sh
qd_install_missing "${QD_PACKAGES[@]}"
qd_build build
exec build/bin/qordock "$@"
