#!/bin/bash
# Memory at rest: the app against the stand-in in a window of its own (a private
# network and X display). A first start passes the guide and accepts the terms (a web
# page, which brings the web engine into the process); the app is then quit and
# started again on the same home, as a returning customer finds it (no guide, no
# terms), every tab visited and the app left alone. The second start's resident and
# private memory stand beside both yardsticks, the bare window and the window with a
# line of Chinese text; the ratio to the bare window is the figure that counts (target:
# at most 1.3). The first start's figure, web engine included, is on a line of its own.
#
#   bench/bench_at_rest.sh [build-dir] [display]     (default: build, 131; needs root
#   for the private network, Xvfb and xdotool)
#
# With BENCH_AT_REST_KEEP=<dir> (and ImageMagick's import), a screenshot of every
# step lands in <dir>, to check that the taps land, and the app's smaps at each measure.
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

shots=${BENCH_AT_REST_KEEP:-}
[ -z "$shots" ] || { mkdir -p "$shots"; shots=$(cd "$shots" && pwd); }

unshare -n bash -s "$build" "$n" "$work" "$root" "$shots" <<'INNER'
set -euo pipefail
build=$1 n=$2 work=$3 root=$4 shots=$5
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

shot() {
    [ -z "$shots" ] || import -display :$n -window root "$shots/$1.png"
}

# The app on the one home of this run; $app is its process.
start_app() {
    (cd "$root" && HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" \
        XDG_CONFIG_HOME="$work/home/config" VEROLT_POSITION_SOURCE=nmea \
        VEROLT_NMEA_FILE="$root/resources/position/west-lake.nmea" exec "$build/verolt") >>"$work/app.log" 2>&1 &
    app=$!
    pids+=("$app")
    sleep 6
}

# The tab bar's four tabs, then back to the map, each given time to load and settle;
# then the app is left alone.
visit_tabs() {
    local x
    for x in 40 120 200 280 40; do
        xdotool mousemove "$x" 543 click 1
        sleep 3
        shot "$1-tab-$x"
    done
    sleep 5
}

# First start: the guide's three pages swiped away, then its enter button, and the
# terms of service accepted where they are asked for.
start_app
shot first-guide
for _ in 1 2 3; do
    xdotool mousemove 280 300 mousedown 1 mousemove 200 300 mousemove 60 300 mouseup 1
    sleep 1
done
xdotool mousemove 290 490 click 1
sleep 2
shot first-terms
xdotool mousemove 240 538 click 1
sleep 2
visit_tabs first
read -r firstRss firstPrivate < <(memory "$app" | paste -sd' ')
[ -z "$shots" ] || cp "/proc/$app/smaps" "$shots/first.smaps"

# Quit (the customer swipes the app away) and start again on the same home.
kill -TERM "$app"
wait "$app" 2>/dev/null || true
start_app
shot second-start
visit_tabs second

# The yardsticks, bare and with a line of Chinese text (the font's pages are the
# largest share of memory that any window showing Chinese pays), run beside the app and
# measured with it, so that the pages of the libraries they share count as private in
# none of the three.
yardstick() {
    VEROLT_FIRST_FRAME_SETTLE_MS=8000 "$build/bench/startup_minimal_window" "$@" >/dev/null 2>&1 &
    pids+=($!)
}
yardstick
minimal=$!
yardstick --text
text=$!
sleep 4
read -r appRss appPrivate < <(memory "$app" | paste -sd' ')
read -r minRss minPrivate < <(memory "$minimal" | paste -sd' ')
read -r textRss textPrivate < <(memory "$text" | paste -sd' ')
if [ -n "$shots" ]; then
    cp "/proc/$app/smaps" "$shots/second.smaps"
    cp "/proc/$minimal/smaps" "$shots/minimal.smaps"
    cp "/proc/$text/smaps" "$shots/text.smaps"
fi

awk -v fr="$firstRss" -v fp="$firstPrivate" -v ar="$appRss" -v ap="$appPrivate" -v mr="$minRss" -v mp="$minPrivate" -v tr="$textRss" -v tp="$textPrivate" 'BEGIN {
    printf "at rest, every tab visited:  resident %6.1f MiB  private %6.1f MiB  (second start)\n", ar / 1024, ap / 1024
    printf "minimal window:              resident %6.1f MiB  private %6.1f MiB\n", mr / 1024, mp / 1024
    printf "window + text:               resident %6.1f MiB  private %6.1f MiB\n", tr / 1024, tp / 1024
    printf "resident ratio %.2f to the minimal window (target: at most 1.3), %.2f to the window with text\n", ar / mr, ar / tr
    printf "first start, web engine included (guide, terms page, every tab): resident %.1f MiB  private %.1f MiB\n", fr / 1024, fp / 1024
}'
INNER
