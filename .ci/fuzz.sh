# Sourced by test.sh: runs fuzz targets built with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, several at once.
#   qd_fuzz BUILD_DIR SECONDS [NAME ...]   every target of BUILD_DIR/fuzz (or only the NAMEs)
# QD_FUZZ_JOBS limits how many run at once (default: the cores, at most 6). Each target grows
# its own corpus in BUILD_DIR/fuzz-corpus/NAME, seeded from tests/fuzz/corpus/NAME (which is
# only read); inputs that crash or hang land in BUILD_DIR/fuzz-findings/NAME/ and belong, once
# the fault is mended, in tests/fuzz/corpus/NAME, which every test run replays.

qd_fuzz_one() {
  local build="$1" name="$2" seconds="$3"
  local target="$build/fuzz/${name}_fuzz"
  local work="$build/fuzz-corpus/$name" findings="$build/fuzz-findings/$name"
  local log="$build/fuzz-logs/$name.log"
  rm -rf "$findings"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  local seeds=()
  [ -d "tests/fuzz/corpus/$name" ] && seeds=("tests/fuzz/corpus/$name")
  # The first folder receives what the fuzzer finds; the seeds are read only. The outer timeout
  # is a guard for a target that stops answering altogether.
  QT_QPA_PLATFORM=offscreen timeout --kill-after=30 "$((seconds + 120))" \
    "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" "${seeds[@]}" >"$log" 2>&1
}

qd_fuzz() {
  local build="$1" seconds="$2"; shift 2
  local names=("$@")
  if [ ${#names[@]} -eq 0 ]; then
    local target
    for target in "$build"/fuzz/*_fuzz; do
      [ -x "$target" ] && names+=("$(basename "$target" _fuzz)")
    done
  fi
  if [ ${#names[@]} -eq 0 ]; then
    echo "no fuzz targets in $build/fuzz" >&2
    return 1
  fi
  local jobs="${QD_FUZZ_JOBS:-$(nproc)}"
  [ -z "${QD_FUZZ_JOBS:-}" ] && [ "$jobs" -gt 6 ] && jobs=6

  local -A pids=()
  local name running
  for name in "${names[@]}"; do
    if [ ! -x "$build/fuzz/${name}_fuzz" ]; then
      echo "no fuzz target $name" >&2
      return 1
    fi
    while running=$(jobs -rp | wc -l); [ "$running" -ge "$jobs" ]; do
      wait -n || true
    done
    echo "== fuzzing $name for ${seconds}s"
    qd_fuzz_one "$build" "$name" "$seconds" &
    pids[$name]=$!
  done

  local status=0 rc runs found
  printf '\n%-18s %8s %14s %9s  %s\n' target seconds executions findings result
  for name in "${names[@]}"; do
    rc=0
    wait "${pids[$name]}" || rc=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-logs/$name.log" | tail -1)
    found=$(find "$build/fuzz-findings/$name" -type f | wc -l)
    local result=ok
    if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
      result="FAILED (exit $rc, see $build/fuzz-logs/$name.log)"
      status=1
    fi
    printf '%-18s %8s %14s %9s  %s\n' "$name" "$seconds" "${runs:-?}" "$found" "$result"
  done
  return $status
}
