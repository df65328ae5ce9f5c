#!/usr/bin/env bash
# Measures the real ink window on a private X display with a window manager:
#  - time from program start until its window is mapped (median of RUNS starts),
#  - resident memory once the window is up,
#  - with recognition available: the time from the recognition timer's expiry until the
#    status line shows " - Ok" for a word bound to a stand-in program (median of 20), and
#    resident memory after every 100 of 300 recognized words (WORDS=N to change;
#    bench/inkwindow_words.py).
# Usage: bash bench/inkwindow_bench.sh [BUILD_DIR]   (configure BUILD_DIR with QV_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bin=$PWD/$build/bin
probe=$PWD/$build/bench/window_probe
RUNS=${RUNS:-20}
[ -x "$probe" ] || { echo "no $probe: configure $build with -DQV_BUILD_BENCH=ON and build window_probe" >&2; exit 1; }

pids=()
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-bench.XXXXXX")
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
unset WAYLAND_DISPLAY SESSION_MANAGER QT_QPA_PLATFORM

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
for _ in $(seq 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.05; done
openbox > "$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done

gone() { [ ! -e "/proc/$1" ] || grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
median() { sort -n | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else printf "%.1f\n", (a[NR/2]+a[NR/2+1])/2}'; }

: > "$work/shown"; : > "$work/rss"
for i in $(seq "$RUNS"); do
  out=$("$probe" "$bin/quorvane")
  pid=${out%% *}; ms=${out#* }
  echo "$ms" >> "$work/shown"
  sleep 1
  awk '/^VmRSS/ {print $2/1024}' "/proc/$pid/status" >> "$work/rss"
  kill -TERM "$pid"
  for _ in $(seq 200); do gone "$pid" && break; sleep 0.01; done
done
printf 'start to shown (ms, %d starts): median %s, min %s, max %s\n' "$RUNS" \
  "$(median < "$work/shown")" "$(sort -n "$work/shown" | head -1)" "$(sort -n "$work/shown" | tail -1)"
printf 'resident memory after start (MB): median %s, max %s\n' "$(median < "$work/rss")" "$(sort -n "$work/rss" | tail -1)"

# Recognized words need the handwriting engine (it comes with quorvane-ink).
if [ -x "$bin/quorvane-ink" ]; then
  /usr/bin/python3 bench/inkwindow_words.py "$bin" 2>&1 | grep -v 'fd limit' || true
fi
