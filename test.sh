#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: unit and widget tests on the offscreen
# platform, the fuzz corpora, and the end-to-end tests under Xvfb; then the whole suite again
# built with AddressSanitizer and UndefinedBehaviorSanitizer, and the threaded tests built with
# ThreadSanitizer. Fails when a test fails, a sanitizer reports, or a process the tests started
# is still running at the end.
#   ./test.sh                        everything
#   ./test.sh --quick                the ordinary build's tests only
#   ./test.sh --sanitize KIND        only the pass of KIND: address (with undefined) or thread
#   ./test.sh --build-only           set-up and build only
#   ./test.sh --fuzz SECONDS [NAME ...]
#                                    build the fuzz targets with libFuzzer and the sanitizers and
#                                    run each (or each NAME) that long, QD_FUZZ_JOBS at once
#   ./test.sh ... -- ARGS            extra arguments for ctest (-R NAME, -L e2e ...)
set -euo pipefail
cd "$(dirname "$0")"
source .ci/setup.sh
source .ci/fuzz.sh
source .ci/sanitizers.sh
source .ci/leftovers.sh

mode=test
passes=(plain address thread)
fuzz_seconds=0
fuzz_names=()
ctest_args=()
usage() {
  echo "usage: $0 [--quick | --sanitize address|thread | --build-only | --fuzz SECONDS [NAME ...]] [-- CTEST-ARGS]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) mode=build ;;
    --quick) passes=(plain) ;;
    --sanitize)
      case "${2:-}" in address|thread) passes=("$2") ;; *) usage ;; esac
      shift ;;
    --fuzz)
      mode=fuzz; fuzz_seconds="${2:?--fuzz needs SECONDS}"; shift
      while [ $# -gt 1 ] && [ "${2#-}" = "$2" ]; do fuzz_names+=("$2"); shift; done ;;
    --) shift; ctest_args=("$@"); break ;;
    *) usage ;;
  esac
  shift
done

qd_install_missing "${QD_PACKAGES[@]}"

if [ "$mode" = fuzz ]; then
  qd_install_missing clang libclang-rt-14-dev
  CC=clang CXX=clang++ qd_build build-fuzz -DQD_FUZZ=ON -DQD_SANITIZE=address,undefined \
    -DQD_BUILD_BENCH=OFF --target qordock_fuzz_targets
  qd_fuzz build-fuzz "$fuzz_seconds" "${fuzz_names[@]}"
  exit
fi

qd_build build -DQD_BUILD_TESTS=ON -DQD_BUILD_BENCH=ON
[ "$mode" = build ] && exit 0

qd_mark_test_run
status=0
for pass in "${passes[@]}"; do
  case "$pass" in
    plain)
      (cd build && ctest --output-on-failure --timeout 600 -j "$(nproc)" "${ctest_args[@]}") \
        || status=1 ;;
    *)
      echo "== tests built with the $pass sanitizer"
      qd_sanitizer_build "$pass"
      qd_sanitizer_ctest "$pass" "${ctest_args[@]}" || status=1 ;;
  esac
done
qd_check_leftovers || status=1
exit $status
