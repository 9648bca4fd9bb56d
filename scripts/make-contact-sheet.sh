#!/usr/bin/env bash
# Rebuilds the README's pictures from the PNGs the tests write: docs/images/screens.png, one
# labelled picture of every screen, and docs/images/tabs.png, the app's four tabs side by
# side. Run the suite first (./test.sh or ctest in build/); usage:
#   scripts/make-contact-sheet.sh [test-output dir] [output png] [tabs png]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
shots="${1:-$root/build/test-output}"
out="${2:-$root/docs/images/screens.png}"
tabs_out="${3:-$root/docs/images/tabs.png}"

# The tabs as the customer's day in the app leaves them: the map, the order form, the
# current order, More.
tabs=(day-03-map day-14-form day-07-on-the-way day-more-tab)

# picture file (without .png) | label under it; the order follows a customer's way through the app
screens=(
    "guide-568-page1|guide"
    "protocol-view-controller-presented|service terms"
    "road-1-map|map tab, drivers"
    "driver-list|driver list"
    "road-2-sign-in|sign-in panel"
    "road-3-driver-centre|driver centre"
    "road-4-countdown|countdown"
    "order-form|order form"
    "address-results|address search"
    "order-form-contacts|contact picker"
    "OrdersTab-2-on-the-way|orders, current"
    "OrdersTab-3-driver-map|driver on the map"
    "OrdersTab-6-history|orders, history"
    "OrdersTab-9-detail|order detail"
    "OrdersTab-7-evaluate|evaluation"
    "user-centre|user centre"
    "name-screen|name"
    "sex-screen|sex"
    "password-screen|password"
    "payment-code|QR code"
    "account-history|account history"
    "recharge|recharge"
    "more-signed-in|More tab"
    "invitation|invitation"
    "feedback|feedback"
    "help-open|help"
    "about|about"
    "offline-568|offline"
)

command -v montage >/dev/null || { echo "montage is missing: apt-get install imagemagick" >&2; exit 1; }

files=()
tab_files=()
missing=0
for entry in "${screens[@]}" "${tabs[@]/%/|}"; do
    name="${entry%%|*}"
    label="${entry#*|}"
    if [[ ! -f "$shots/$name.png" ]]; then
        echo "missing: $shots/$name.png" >&2
        missing=1
    elif [[ -n "$label" ]]; then
        files+=(-label "$label" "$shots/$name.png")
    else
        tab_files+=("$shots/$name.png")
    fi
done
[[ $missing -eq 0 ]] || { echo "run the tests first (ctest in build/)" >&2; exit 1; }

mkdir -p "$(dirname "$out")"
# Montage's default font is not on every machine: ask fontconfig for a plain sans face.
font="$(fc-match -f '%{file}' sans 2>/dev/null || true)"
fontarg=()
[[ -n "$font" && -f "$font" ]] && fontarg=(-font "$font")
# Three-quarter size keeps the sheet under ~1.5 MB while the screens' texts stay readable.
montage "${files[@]}" "${fontarg[@]}" -resize 75% -tile 4x -geometry +6+6 -pointsize 14 \
    -background white -fill '#333333' -depth 8 -strip "$out"
echo "wrote $out ($(du -h "$out" | cut -f1))"
montage "${tab_files[@]}" -tile 4x -geometry +6+6 -background white -depth 8 -strip "$tabs_out"
echo "wrote $tabs_out ($(du -h "$tabs_out" | cut -f1))"
