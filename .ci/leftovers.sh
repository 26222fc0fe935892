# Sourced by test.sh: finds processes that the test run started and that are still running.
# qd_mark_test_run gives this shell a token in its environment; every process started from it
# inherits the token (the tests pass the environment on), also those that left their process
# group or were handed to init, so the machine's other processes are never mistaken for ours.

qd_mark_test_run() {
  export QD_TEST_RUN="$$.$(date +%s%N)"
}

# Parent pid of a process, from /proc (the command name may hold spaces and parentheses).
qd_parent_pid() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  set -- $stat
  echo "$2"
}

# Whether pid $1 is $2 or runs below it (this check's own commands do).
qd_below() {
  local pid="$1" ancestor="$2"
  while [ -n "$pid" ] && [ "$pid" -gt 1 ]; do
    [ "$pid" = "$ancestor" ] && return 0
    pid=$(qd_parent_pid "$pid") || return 1
  done
  return 1
}

# Prints "pid command line" for each marked process that is not this shell or below it.
qd_list_leftovers() {
  local file pid
  for file in $(grep -lzx "QD_TEST_RUN=$QD_TEST_RUN" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${file#/proc/}
    pid=${pid%/environ}
    qd_below "$pid" "$$" && continue
    echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  done
}

# Fails, naming them, when processes of this run are still there a few seconds after the
# tests ended; then ends them, so that the next run starts clean.
qd_check_leftovers() {
  local left tries=0
  while left=$(qd_list_leftovers); [ -n "$left" ] && [ $tries -lt 10 ]; do
    sleep 0.5
    tries=$((tries + 1))
  done
  [ -z "$left" ] && return 0
  echo "Processes started by the tests are still running:" >&2
  echo "$left" | sed 's/^/  /' >&2
  local pid
  for pid in $(echo "$left" | cut -d' ' -f1); do
    kill -KILL "$pid" 2>/dev/null || true
  done
  return 1
}
