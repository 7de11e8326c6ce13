# Small harness for the end-to-end scripts: named checks, a summary line.
KIV_PASSED=0
KIV_FAILED=0
KIV_SKIPPED=0
pass() { echo "PASS: $1"; KIV_PASSED=$((KIV_PASSED + 1)); }
fail() { echo "FAIL: $1${2:+ ($2)}"; KIV_FAILED=$((KIV_FAILED + 1)); }
# skip NAME REASON: a check this machine cannot make. It counts apart from the
# passes, and when scripts/test-all runs us the reason reaches its summary.
skip() {
  echo "SKIP: $1 (skipped: $2)"
  KIV_SKIPPED=$((KIV_SKIPPED + 1))
  if [ -n "${KIV_SKIP_LOG:-}" ]; then
    echo "$(basename "$0" .sh): $1: skipped: $2" >>"$KIV_SKIP_LOG"
  fi
}
check() {  # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}
summary() {
  echo "$KIV_PASSED passed, $KIV_SKIPPED skipped, $KIV_FAILED failed"
  [ "$KIV_FAILED" -eq 0 ]
}
# Waits up to $2 seconds for file $1 to exist and be non-empty.
wait_for_file() {
  local i
  for i in $(seq 1 $(( $2 * 10 ))); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# reg_value KEY NAME: one registry value's data as `reg query` prints it
# (needs scripts/wine-env). A CI run once saw the query print nothing just
# after the saver had exited, though the saver never deletes a value; so an
# empty answer is asked again before it counts, and what the last try printed
# goes to stderr for the log.
reg_value() {
  local out try v
  for try in 1 2 3; do
    out=$(kiv_wine reg query "$1" /v "$2" 2>&1 | tr -d '\r')
    v=$(printf '%s\n' "$out" | awk -v n="$2" '$1 == n && NF >= 3 { print $3 }')
    if [ -n "$v" ]; then echo "$v"; return 0; fi
    kiv_wineserver -w
    sleep 1
  done
  echo "reg query $1 /v $2 printed: $out" >&2
  return 1
}
# start_screen WIDTH HEIGHT: a private Xvfb screen with a window manager
# (openbox), so that a new top-level window gets the keyboard focus and
# xdotool's keys reach it. Sets DISPLAY; stop_screen ends both.
start_screen() {
  local display_no
  display_no=$((90 + RANDOM % 800))
  while [ -e "/tmp/.X${display_no}-lock" ]; do display_no=$((display_no + 1)); done
  # KIV_XVFB_ARGS: more server options (e.g. "-extension MIT-SHM").
  # shellcheck disable=SC2086
  Xvfb ":$display_no" -screen 0 "${1}x${2}x24" -nolisten tcp ${KIV_XVFB_ARGS:-} >/dev/null 2>&1 &
  KIV_XVFB_PID=$!
  export DISPLAY=":$display_no"
  for _ in $(seq 1 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  KIV_WM_PID=$!
}
stop_screen() { kill "${KIV_WM_PID:-}" "${KIV_XVFB_PID:-}" 2>/dev/null; }
# wait_exit_of PID SECONDS: waits for the program to end; its exit code goes
# to $exit_rc ("timeout" when it is still running).
wait_exit_of() {
  local i
  for i in $(seq 1 $(($2 * 10))); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$1" 2>/dev/null; then exit_rc=timeout; return 1; fi
  wait "$1"
  exit_rc=$?
}
