# Small harness for the end-to-end scripts: named checks, a summary line.
KIV_PASSED=0
KIV_FAILED=0
pass() { echo "PASS: $1"; KIV_PASSED=$((KIV_PASSED + 1)); }
fail() { echo "FAIL: $1${2:+ ($2)}"; KIV_FAILED=$((KIV_FAILED + 1)); }
check() {  # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}
summary() {
  echo "$KIV_PASSED passed, $KIV_FAILED failed"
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
