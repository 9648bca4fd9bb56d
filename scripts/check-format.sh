#!/usr/bin/env bash
# Fails, naming each file, when a C++ source under the given folders does not follow
# the checkout's .clang-format. Folders named "fixture" hold planted files for the
# tests of our checks and are passed over, unless one is named itself.
#   scripts/check-format.sh FOLDER...
set -uo pipefail
cf=$(command -v clang-format-14 || command -v clang-format) || { echo "clang-format is missing" >&2; exit 2; }
export cf
unformatted=$(for dir in "$@"; do
  find "$dir" -mindepth 1 -type d -name fixture -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0
done | xargs -0 -r -n 20 -P "$(nproc)" sh -c 'for f; do "$cf" --style=file --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh | sort)
if [ -n "$unformatted" ]; then
  while IFS= read -r f; do echo "$f: not in the house format (clang-format -i $f)"; done <<<"$unformatted"
  exit 1
fi
echo "every file in the house format"
