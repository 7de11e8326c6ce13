#!/usr/bin/env bash
# End-to-end checks of the two 32-bit launchers: static checks of the
# programs everywhere, and runs under wine where the kernel runs 32-bit code.
# Usage: launchers_test.sh BUILD_ROOT   (uses BUILD_ROOT/win32)
set -u
build=$(cd "${1:?build root of the presets}/win32" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${KIV_IN_XVFB:-}" ]; then
  export KIV_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
. "$root/tests/e2e/lib.sh"
. "$root/scripts/wine-env"

# 0. Static checks, which need no 32-bit kernel support: each launcher is a
#    32-bit GUI program that calls the API it exists for and carries the icon
#    and version resources Explorer shows.
pe_facts() { python3 "$root/tests/e2e/pe_info.py" "$build/launchers/$1"; }
for spec in saver-settings-launcher.exe:KERNEL32.dll!CreateProcessA \
            saver-picker-launcher.exe:SHELL32.dll!ShellExecuteA; do
  exe=${spec%%:*}
  api=${spec#*:}
  facts=$(pe_facts "$exe" 2>&1)
  check "$exe: i386 machine" grep -qx 'machine i386' <<<"$facts"
  check "$exe: PE32 header" grep -qx 'optional-header PE32' <<<"$facts"
  check "$exe: GUI subsystem" grep -qx 'subsystem gui' <<<"$facts"
  check "$exe: imports $api" grep -qix "import $api" <<<"$facts"
  check "$exe: icon resource" grep -qx 'resource group-icon' <<<"$facts"
  check "$exe: version resource" grep -qx 'resource version' <<<"$facts"
done

if ! kiv_can_run_32bit; then
  skip "launchers run under wine" "$KIV_NO32_REASON"
  summary
  exit
fi

work="$KIV_WINE_TMP/run"
mkdir -p "$work"
cp "$build/launchers/saver-settings-launcher.exe" "$build/launchers/saver-picker-launcher.exe" "$work/"

# 1. No saver anywhere on the search path: silent, exit 0.
(cd "$work" && kiv_wine32 ./saver-settings-launcher.exe)
rc=$?
check "settings launcher exits 0 without a saver" [ "$rc" -eq 0 ]

# 2. A stand-in saver beside the launcher (first place of the search order)
#    is started with exactly the quoted name and "/c".
cp "$build/stub/KivMandelbrot64.scr" "$work/"
record="$work/record.txt"
export KIV_STUB_RECORD
KIV_STUB_RECORD=$(kiv_wine winepath -w "$record" 2>/dev/null)
export WINEPATH=""
(cd "$work" && kiv_wine32 ./saver-settings-launcher.exe)
rc=$?
check "settings launcher exits 0 with a saver" [ "$rc" -eq 0 ]
if wait_for_file "$record" 30; then
  tr -d '\r' < "$record" > "$record.unix"
  check "saver received the exact command line" grep -qx 'cmdline="KivMandelbrot64.scr" /c' "$record.unix"
  check "saver split it into two arguments" grep -qx 'argc=2' "$record.unix"
  check "second argument is /c" grep -qx 'arg1=/c' "$record.unix"
else
  fail "saver was started" "no record within 30 s"
fi

# 3. The picker hands its request to the shell and returns at once.
start=$(date +%s)
(cd "$work" && timeout 60 env WINELOADER="$KIV_WINE32" "$KIV_WINE32" ./saver-picker-launcher.exe)
rc=$?
elapsed=$(( $(date +%s) - start ))
check "picker launcher exits 0" [ "$rc" -eq 0 ]
check "picker launcher returns promptly (${elapsed} s)" [ "$elapsed" -le 20 ]

summary
