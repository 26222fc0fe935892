#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: unit and widget tests on the offscreen
# platform, the fuzz corpora, and the end-to-end tests under Xvfb. Exits non-zero on any failure,
# and when a process the tests started is still running at the end.
#   ./test.sh                 everything
#   ./test.sh --build-only    set-up and build only
#   ./test.sh --fuzz SECONDS  build the fuzz targets with libFuzzer and run each that long
#   ./test.sh -- ARGS         extra arguments for ctest (-R NAME, -L e2e ...)
set -euo pipefail
cd "$(dirname "$0")"
source .ci/setup.sh
source .ci/leftovers.sh

mode=test
fuzz_seconds=0
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) mode=build ;;
    --fuzz) mode=fuzz; fuzz_seconds="${2:?--fuzz needs SECONDS}"; shift ;;
    --) shift; ctest_args=("$@"); break ;;
    *) echo "usage: $0 [--build-only | --fuzz SECONDS] [-- CTEST-ARGS]" >&2; exit 2 ;;
  esac
  shift
done

qd_install_missing "${QD_PACKAGES[@]}"

if [ "$mode" = fuzz ]; then
  qd_install_missing clang libclang-rt-14-dev
  CC=clang CXX=clang++ qd_build build-fuzz -DQD_FUZZ=ON -DQD_BUILD_BENCH=OFF
  status=0
  for target in build-fuzz/fuzz/*_fuzz; do
    name=$(basename "$target" _fuzz)
    corpus=$(mktemp -d)
    cp -r "tests/fuzz/corpus/$name/." "$corpus/" 2>/dev/null || true
    echo "== fuzzing $name for ${fuzz_seconds}s"
    QT_QPA_PLATFORM=offscreen "$target" -max_total_time="$fuzz_seconds" "$corpus" || status=1
    rm -rf "$corpus"
  done
  exit $status
fi

qd_build build
[ "$mode" = build ] && exit 0

qd_mark_test_run
status=0
(cd build && ctest --output-on-failure --timeout 600 -j "$(nproc)" "${ctest_args[@]}") || status=1
qd_check_leftovers || status=1
exit $status
