#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   ./test.sh [ctest arguments]             in build/
#   ./test.sh --sanitize [ctest arguments]  with ASan and UBSan, in build-sanitize/
set -euo pipefail
VEROLT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$VEROLT_ROOT/scripts/ensure-deps.sh"

build_dir="$VEROLT_ROOT/build"
cmake_args=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build_dir="$VEROLT_ROOT/build-sanitize"
  cmake_args=(-DVEROLT_SANITIZE=ON)
  # Every entry of the suppression files says why it is there.
  # new_delete_type_mismatch=0: the web engine's Chromium frees some of its own objects
  # through a base of smaller size when a page goes (every frame of the report is inside
  # libQt6WebEngineCore, from ~QWebEnginePagePrivate); ASan has no per-library
  # suppression for this check. See scripts/sanitize/README.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:new_delete_type_mismatch=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export LSAN_OPTIONS="suppressions=$VEROLT_ROOT/scripts/sanitize/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$VEROLT_ROOT/scripts/sanitize/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
fi

verolt_ensure_deps
verolt_build "$build_dir" "${cmake_args[@]}"
cd "$build_dir"
ctest --output-on-failure -j"$(nproc)" "$@"
