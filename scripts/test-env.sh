#!/usr/bin/env bash
# Starts a private test environment (X display with openbox, runtime folder, session
# and "system" D-Bus buses), runs the test trees in it and stops it again.
set -euo pipefail
cd "$(dirname "$0")/.."

pids=()
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-test.XXXXXX")
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP DESKTOP_SESSION SESSION_MANAGER

# X display: Xvfb tells the display number it chose. -noreset: without it the server
# resets when its last client (the readiness probe) leaves, and a client connecting
# during that reset (the window manager) is refused.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
# Tests that type keys or move the focus run only on this display.
export QV_PRIVATE_DISPLAY="$DISPLAY"
for _ in $(seq 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.05; done
openbox > "$work/openbox.log" 2>&1 &
pids+=($!)
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in $(seq 100); do wm_up && break; sleep 0.05; done
if ! wm_up; then
  echo "test-env: the window manager did not start on $DISPLAY:" >&2
  cat "$work/openbox.log" >&2
  exit 1
fi

# Private buses: the session bus, and a stand-in for the system bus, so that no test
# can ever reach the real logind (which would power off or restart this machine).
# Each daemon's address and process id go through a file: in a command substitution the
# id would be noted in a subshell, and the daemon would outlive the tests.
start_bus() {
  dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 --address="unix:path=$work/$1.bus" > "$work/$1.out"
  pids+=("$(sed -n 2p "$work/$1.out")")
}
start_bus session
start_bus system
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/session.out")
DBUS_SYSTEM_BUS_ADDRESS=$(sed -n 1p "$work/system.out")
export DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS
# Tests that register stand-ins for the session manager and logind refuse to run unless
# both buses are sockets below this folder.
export QV_PRIVATE_BUS_DIR="$work"

status=0
passed=0
failed=0
# Runs ctest in a tree, showing its output, and adds its counts to the totals.
run_ctest() {
  local tree=$1; shift
  local rc=0
  (cd "$tree" && ctest --output-on-failure -j "$(nproc)" "$@") 2>&1 | tee "$work/ctest.log" || rc=1
  local counts
  counts=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' "$work/ctest.log" | tail -n 1)
  if [ -n "$counts" ]; then
    set -- $counts
    failed=$((failed + $1)); passed=$((passed + $2 - $1))
  else
    rc=1; failed=$((failed + 1))
  fi
  [ $rc -eq 0 ] || status=1
}
echo "== Unit and end-to-end tests =="
run_ctest build
echo "== Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_ctest build-asan -L unit
echo "== Fuzzing: the VBScript parser, the INI reader, the InkML reader and the key language for 20 s each, running VBScript for 40 s =="
if bash scripts/fuzz.sh 20; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi
echo "== The Debian package, made from the build tree (RelWithDebInfo, stripped as Debian's are), checked without installing it =="
if bash scripts/check-package.sh --build build; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi
echo
echo "Total: $passed passed, $failed failed"
exit $status
