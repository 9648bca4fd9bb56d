#!/bin/bash
# A long day: the customer's day of the test suite (first start to sign-out, every tab
# visited) twenty times in one process, with the resident memory of that process after
# each day, and the growth from day two to the last (target: at most 0.5 MiB).
#
# The figures are taken by the test itself once a day's world is torn down and before
# the next begins (VEROLT_MEMORY_CENSUS), so that no day's start is measured by chance.
# Beside the resident memory: its anonymous part, the heap the allocator holds (in use
# and free), and the live QObjects and widgets; a climbing count of objects is a leak,
# a heap whose free part grows while its used part stays is fragmentation.
#
#   bench/bench_long_day.sh [build-dir] [days] [census]   (default: build, 20, counts)
#
# census "classes" also lists the classes whose live count changed after each day;
# "trim" hands the heap's free memory back to the system before each measure.
set -euo pipefail
build=${1:-build}
days=${2:-20}
census=${3:-counts}
test="$build/tests/app_tst_CustomerDay"
[ -x "$test" ] || { echo "bench_long_day: $test is missing; build it first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
args=()
for _ in $(seq "$days"); do args+=(aCustomersDay); done
HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" \
    XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
    QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox" \
    VEROLT_MEMORY_CENSUS="$census" "$test" "${args[@]}" 2>/dev/null |
    awk -v days="$days" '
        function kv(key,    i, p) {
            for (i = 3; i <= NF; i++) { split($i, p, "="); if (p[1] == key) return p[2] }
            return 0
        }
        function mib(kib) { return kib / 1024 }
        /^census day-end / {
            day++
            rss = kv("rss")
            printf "day %2d  resident %7.1f MiB  anon %6.1f  heap used %5.1f free %5.1f  objects %5d  widgets %4d\n",
                day, mib(rss), mib(kv("anon")), mib(kv("heap-used")), mib(kv("heap-free")), kv("objects"), kv("widgets")
            if (day == 2) second = rss
            last = rss
            next
        }
        /^census / { print; next }
        /^FAIL/ { failed++; print }
        END {
            if (day < days) printf "only %d of %d days were measured\n", day, days
            if (failed) printf "%d days failed: their figures are not a customer'"'"'s day\n", failed
            if (day >= 2) printf "growth from day 2 to day %d: %.2f MiB (target: at most 0.5)\n", day, mib(last - second)
            if (failed || day < days) exit 1
        }'
