# The set-up of one measured run, sourced after tests/e2e/driver.sh by
# bench/run_one.sh and the experiments' one-run scripts.
#
#   cpu_ticks PID                 utime + stime of a process, in clock ticks
#   start_watched LOG PROGRAM [ARG...]
#                                 PROGRAM under Wine and BENCH_PROC_WATCH (its
#                                 report into cost), with BENCH_WINEDEBUG as
#                                 the Wine debug setting (-all unless set);
#                                 standard output into LOG.out, Wine's into
#                                 LOG.log; the Wine process id into bench_pid

: "${BENCH_WINEDEBUG:=-all}"

cpu_ticks() {
  local s
  s=$(cat "/proc/$1/stat") || return 1
  s=${s##*) }
  set -- $s
  echo $((${12} + ${13}))
}

start_watched() {
  local log=$1; shift
  WINEDEBUG=$BENCH_WINEDEBUG "$BENCH_PROC_WATCH" "$e2e_dir/cost" -- wine "$@" </dev/null \
    >"$e2e_dir/$log.out" 2>"$e2e_dir/$log.log" &
  e2e_player_pid=$!
  e2e_pids+=($e2e_player_pid)
  local i=0
  while [ ! -s "$e2e_dir/cost.pid" ]; do
    i=$((i + 1)); [ $i -lt 200 ] || e2e_fail "proc_watch did not start"; sleep 0.01
  done
  bench_pid=$(cat "$e2e_dir/cost.pid")
}
