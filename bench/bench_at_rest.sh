#!/bin/bash
# Memory at rest: the app against the stand-in in a window of its own (a private
# network and X display), every tab visited, then left alone; its resident and private
# memory beside the bare yardstick window's, and the ratio (target: at most 1.3).
#
#   bench/bench_at_rest.sh [build-dir] [display]     (default: build, 131; needs root
#   for the private network, Xvfb and xdotool)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
n=${2:-131}
for tool in Xvfb xdotool unshare; do
    command -v "$tool" >/dev/null || { echo "bench_at_rest: $tool is missing" >&2; exit 1; }
done
[ -x "$build/verolt" ] && [ -x "$build/bench/startup_minimal_window" ] ||
    { echo "bench_at_rest: build verolt and startup_minimal_window first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
root=$(cd "$(dirname "$0")/.." && pwd)

exec unshare -n bash -s "$build" "$n" "$work" "$root" <<'INNER'
set -euo pipefail
build=$1 n=$2 work=$3 root=$4
ip link set lo up
rm -f /tmp/.X$n-lock /tmp/.X11-unix/X$n
Xvfb :$n -screen 0 320x568x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
"$build/tools/stand-in-server/verolt-stand-in" --host 127.0.0.1 --port 8765 >"$work/stand-in.log" 2>&1 &
standin=$!
pids=("$xvfb" "$standin")
stop() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap stop EXIT
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && grep -q "port" "$work/stand-in.log" && break; sleep 0.1; done
export DISPLAY=:$n QT_QPA_PLATFORM=xcb
# Chromium's sandbox (behind the web pages) refuses to run as root.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1

# KiB of /proc/PID: resident, and private (clean + dirty).
memory() {
    awk '/^VmRSS:/ {print $2}' "/proc/$1/status"
    awk '/^Private_(Clean|Dirty):/ {s += $2} END {print s}' "/proc/$1/smaps_rollup"
}

cd "$root"
HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" \
    XDG_CONFIG_HOME="$work/home/config" VEROLT_POSITION_SOURCE=nmea \
    VEROLT_NMEA_FILE="$root/resources/position/west-lake.nmea" "$build/verolt" >"$work/app.log" 2>&1 &
app=$!
pids+=("$app")
sleep 6
# A first start shows the guide: three pages swiped away, then its enter button, and
# the terms of service accepted where they are asked for.
for _ in 1 2 3; do
    xdotool mousemove 280 300 mousedown 1 mousemove 200 300 mousemove 60 300 mouseup 1
    sleep 1
done
xdotool mousemove 290 490 click 1
sleep 2
xdotool mousemove 240 538 click 1
sleep 2
# The tab bar's four tabs, then back to the map, each given time to load and settle.
for x in 40 120 200 280 40; do
    xdotool mousemove "$x" 543 click 1
    sleep 3
done
sleep 5
read -r appRss appPrivate < <(memory "$app" | paste -sd' ')

# The yardsticks, bare and with a line of Chinese text (the font's pages are the
# largest share of memory that any window showing Chinese pays).
yardstick() {
    VEROLT_FIRST_FRAME_SETTLE_MS=6000 "$build/bench/startup_minimal_window" "$@" >/dev/null 2>&1 &
    local pid=$!
    pids+=("$pid")
    sleep 4
    memory "$pid" | paste -sd' '
}
read -r minRss minPrivate < <(yardstick)
read -r textRss textPrivate < <(yardstick --text)

awk -v ar="$appRss" -v ap="$appPrivate" -v mr="$minRss" -v mp="$minPrivate" -v tr="$textRss" -v tp="$textPrivate" 'BEGIN {
    printf "at rest, every tab visited:  resident %6.1f MiB  private %6.1f MiB\n", ar / 1024, ap / 1024
    printf "minimal window:              resident %6.1f MiB  private %6.1f MiB\n", mr / 1024, mp / 1024
    printf "window + text:               resident %6.1f MiB  private %6.1f MiB\n", tr / 1024, tp / 1024
    printf "resident ratio %.2f to the minimal window (target: at most 1.3), %.2f to the window with text\n", ar / mr, ar / tr
}'
INNER
