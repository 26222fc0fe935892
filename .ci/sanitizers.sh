# Sourced by test.sh: the sanitizer passes. The whole suite runs again built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/); the test programs that run
# threads run built with ThreadSanitizer (build-tsan/). Each report is written to a file of the
# build's sanitizer-reports/ folder, also when it comes from a program a test started (the bar,
# its companion), and any report fails the pass.

# Test folders (below tests/) whose programs run threads: process tracking and starting,
# window-message sockets, hot keys and the keyboard hook, the companion's server, and the
# application's own tests (the companion poll), the tools (drive queries on worker threads), the
# group exchange and the drops (DDE servers on threads of their own), the icon cache and the
# item records (the cache's read-ahead), the registry (the settings' read-ahead on a thread
# of its own), and the drawing objects (pictures decoded and fonts sized on start-up threads). The session tests (platform/system) are left
# out: their threads are GIO's D-Bus workers, whose locking the sanitizer cannot see.
QD_THREADED_TESTS="launch/engine;platform/shell/launch;platform/ipc;platform/ui;bar/keys;bar/drop;miniqor;app;tools;progman;launch/icons;app/records;platform/registry;platform/gdi"

# Line tables only (-g1): enough for the reports' symbolized stacks, and a fraction of the disk
# that full debug information takes in some forty statically linked test programs.
QD_SANITIZER_FLAGS=(-DQD_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
                    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

qd_sanitizer_build() {
  local kind="$1"
  case "$kind" in
    address) qd_build build-asan -DQD_SANITIZE=address,undefined "${QD_SANITIZER_FLAGS[@]}" ;;
    thread) qd_build build-tsan -DQD_SANITIZE=thread "${QD_SANITIZER_FLAGS[@]}" \
              "-DQD_TEST_ONLY=$QD_THREADED_TESTS" ;;
  esac
}

qd_sanitizer_dir() {
  case "$1" in
    address) echo build-asan ;;
    thread) echo build-tsan ;;
  esac
}

# Runs ctest in the sanitizer build of kind $1 with the remaining arguments.
qd_sanitizer_ctest() {
  local kind="$1"; shift
  local dir reports
  dir=$(qd_sanitizer_dir "$kind")
  reports="$PWD/$dir/sanitizer-reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  local supp="$PWD/.ci/sanitizer-suppressions"
  local rc=0
  (
    cd "$dir"
    # verify_asan_link_order=0: the clock tests preload libfaketime into the bar.
    export ASAN_OPTIONS="log_path=$reports/asan:verify_asan_link_order=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
    export TSAN_OPTIONS="log_path=$reports/tsan:halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
    ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
  ) || rc=$?
  if [ -n "$(ls -A "$reports")" ]; then
    echo "== $kind sanitizer reports:" >&2
    local f
    for f in "$reports"/*; do
      echo "-- $f" >&2
      cat "$f" >&2
    done
    rc=1
  fi
  return $rc
}
