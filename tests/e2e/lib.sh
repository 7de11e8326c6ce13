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

# Screenshots of the Xvfb screen (or a window) and what they show.
shot() { import -window "${2:-root}" "$1" 2>/dev/null; }
colours() { convert "$1" -format %k info: 2>/dev/null || echo 0; }
# Root-mean-square difference of two pictures, 0..1.
difference() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'; }
gt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
# wait_colours FILE MIN SECONDS [WINDOW]: screenshots until one shows MIN colours.
wait_colours() {
  local i
  for i in $(seq 1 $(($3 * 2))); do
    shot "$1" "${4:-root}"
    [ "$(colours "$1")" -ge "$2" ] && return 0
    sleep 0.5
  done
  return 1
}
# wait_still FILE SECONDS [WINDOW]: screenshots every second until two in a
# row are the same; leaves it in FILE. Uses the script's $work folder.
wait_still() {
  local previous="$work/still-prev.png" i
  shot "$previous" "${3:-root}"
  for i in $(seq 1 "$2"); do
    sleep 1
    shot "$1" "${3:-root}"
    [ "$(difference "$1" "$previous")" = "0" ] && return 0
    cp "$1" "$previous"
  done
  return 1
}
# kiv_value FILE NAME: a value of a location file (UTF-16 with a byte-order
# mark, CRLF lines).
kiv_value() { iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r' | sed -n "s/^$2=\(.*\)/\1/p" | head -1; }
