#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
VEROLT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$VEROLT_ROOT/scripts/ensure-deps.sh"

verolt_ensure_deps
verolt_build "$VEROLT_ROOT/build"
cd "$VEROLT_ROOT/build"
ctest --output-on-failure -j"$(nproc)" "$@"
