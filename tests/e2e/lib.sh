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
