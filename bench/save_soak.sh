#!/usr/bin/env bash
# Crash safety of saving: TRIALS times (default 1000) a bar of 500 items saves its settings and
# is killed with SIGKILL at a random moment of the save. After each kill the settings must load
# as the old ones or the new ones, never a mixture and never unreadable. Prints the counts and
# fails when any trial found a mixture.
#   bench/save_soak.sh [TRIALS]
set -euo pipefail
cd "$(dirname "$0")/.."
trials="${1:-1000}"
./test.sh --build-only >/dev/null
tool="$PWD/build/bench/save_soak"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/data" "$work/run"
chmod 700 "$work/run"
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_CONFIG_DIRS="$work/none" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen

# Starts a save of generation $1 and waits until it is about to save; sets saver_pid and
# saver_fd.
start_save() {
  coproc SAVER { exec "$tool" write "$1" 2>/dev/null; }
  saver_pid=$SAVER_PID
  saver_fd=${SAVER[0]}
  local line=""
  read -r -u "$saver_fd" line || true
  [ "$line" = saving ] || { echo "the saver did not start: '$line'" >&2; exit 1; }
}

micros() { local t=${EPOCHREALTIME/./}; echo "$((10#$t))"; }

"$tool" write 0 >/dev/null 2>&1

# How long a whole save takes, so that the kills fall across all of it.
longest=0
for gen in 1 2 3 4 5; do
  start_save 1
  begin=$(micros)
  read -r -u "$saver_fd" line || true
  took=$(($(micros) - begin))
  wait "$saver_pid" || true
  [ "$took" -gt "$longest" ] && longest=$took
done
"$tool" write 0 >/dev/null 2>&1
span=$((longest + longest / 4))
echo "a save of 500 items takes up to ${longest} us; kills fall within ${span} us of its start"

old=0 olds=0 news=0 bad=0 during=0
for ((trial = 1; trial <= trials; trial++)); do
  new=$((old + 1))
  start_save "$new"
  delay=$(( ((RANDOM << 15) | RANDOM) % (span + 1) ))
  line=""
  # Waits for the end of the save at most until the kill moment.
  read -t "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))" -r -u "$saver_fd" line \
    || true
  [ "$line" = saved ] || during=$((during + 1))
  kill -KILL "$saver_pid" 2>/dev/null || true
  wait "$saver_pid" 2>/dev/null || true
  if result=$("$tool" check "$old" "$new" 2>/dev/null); then
    case "$result" in
      old) olds=$((olds + 1)) ;;
      new) news=$((news + 1)); old=$new ;;
    esac
  else
    bad=$((bad + 1))
    echo "trial $trial (kill after ${delay} us): $result" >&2
  fi
done
echo "$trials trials, $during killed before the save ended: $olds loaded the old settings, $news the new ones, $bad a mixture or nothing"
[ "$bad" -eq 0 ]
