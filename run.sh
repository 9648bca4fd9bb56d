#!/usr/bin/env bash
# Installs what is missing, builds, and opens the app's window.
set -euo pipefail
VEROLT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$VEROLT_ROOT/scripts/ensure-deps.sh"

verolt_ensure_deps
verolt_build "$VEROLT_ROOT/build"
echo "Built. The app's window and the stand-in server come with the next steps."
