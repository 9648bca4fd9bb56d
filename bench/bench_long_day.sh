#!/bin/bash
# A long day: the customer's day of the test suite (first start to sign-out, every tab
# visited) twenty times in one process, with the resident memory of that process after
# each day, and the growth from day two to the last (target: at most 0.5 MiB).
#
#   bench/bench_long_day.sh [build-dir] [days]      (default: build, 20)
set -euo pipefail
build=${1:-build}
days=${2:-20}
test="$build/tests/app_tst_CustomerDay"
[ -x "$test" ] || { echo "bench_long_day: $test is missing; build it first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
args=()
for _ in $(seq "$days"); do args+=(aCustomersDay); done
mkfifo "$work/out"
HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" \
    XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
    QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox" \
    "$test" "${args[@]}" >"$work/out" 2>/dev/null &
pid=$!
day=0
first=""
second=""
last=""
while IFS= read -r line; do
    case "$line" in
    PASS*aCustomersDay* | FAIL*aCustomersDay*)
        day=$((day + 1))
        kib=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
        awk -v d="$day" -v k="$kib" -v r="${line%%:*}" 'BEGIN { printf "day %2d  %-4s resident %7.1f MiB\n", d, r, k / 1024 }'
        [ -z "$first" ] && first=$kib
        [ "$day" = 2 ] && second=$kib
        last=$kib
        ;;
    esac
done <"$work/out"
wait "$pid" || true
if [ -n "$second" ]; then
    awk -v d="$day" -v a="$second" -v b="$last" \
        'BEGIN { printf "growth from day 2 to day %d: %.2f MiB (target: at most 0.5)\n", d, (b - a) / 1024 }'
fi
