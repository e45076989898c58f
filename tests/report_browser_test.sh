#!/usr/bin/env bash
# The web page of a report as a browser shows and prints it. Headless
# Chromium, with a profile of its own and nothing of the network, takes a
# screenshot and prints the page to PDF; the PDF must hold the incident's
# title and the warning on its first page, and each of the six topics must
# open a page of its own, in the order of the topic menu.
#
#   report_browser_test.sh MISADOSE DATA_DIR OUT_DIR
#
# OUT_DIR keeps report.html, screenshot.png and report.pdf to look at.
set -euo pipefail
misadose=$1 data=$2 out=$3

for tool in chromium pdftotext pdfinfo xmllint file; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup check installs it)"; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"
fail() { echo "FAIL: $*"; exit 1; }

"$misadose" --report 1 --format html --data "$data" >"$out/report.html"
xmllint --noout "$out/report.html" || fail "the page is not well-formed"

flags=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
       --disable-sync "--user-data-dir=$out/profile")
if [ "$(id -u)" -eq 0 ]; then flags+=(--no-sandbox); fi
page="file://$out/report.html"
timeout 120 chromium "${flags[@]}" --window-size=1000,1600 "--screenshot=$out/screenshot.png" "$page" \
  >"$out/chromium.log" 2>&1 || fail "chromium took no screenshot (see $out/chromium.log)"
timeout 120 chromium "${flags[@]}" --no-pdf-header-footer "--print-to-pdf=$out/report.pdf" "$page" \
  >>"$out/chromium.log" 2>&1 || fail "chromium printed no PDF (see $out/chromium.log)"

file "$out/screenshot.png" | grep -q "PNG image data, 1000 x 1600" || fail "no 1000x1600 screenshot"
[ "$(stat -c %s "$out/screenshot.png")" -gt 20000 ] || fail "the screenshot is all but empty"

pages=$(pdfinfo "$out/report.pdf" | awk '/^Pages:/ { print $2 }')
[ "${pages:-0}" -ge 7 ] || fail "$pages pages: fewer than the title page and one a topic"

# The first line of text on a page.
first_line() { pdftotext -f "$1" -l "$1" -layout "$out/report.pdf" - | sed -n '/[^[:space:]]/{s/^[[:space:]]*//;s/[[:space:]]*$//;p;q}'; }

[ "$(first_line 1)" = "methotrexate intrathecal overdose" ] || fail "page 1 does not open with the title"
page1=$(pdftotext -f 1 -l 1 "$out/report.pdf" -)
grep -q "Any incident involving an antineoplastic agent" <<<"$page1" || fail "no warning on page 1"
grep -q "synthetic" <<<"$page1" || fail "page 1 does not say the sample data are synthetic"

topics=("1. Case characteristics" "2. Reported toxicities and complications" "3. Reported interventions"
        "4. Suggested management" "5. Case references" "6. Nonenglish references")
last=1
for topic in "${topics[@]}"; do
  found=0
  for ((p = last + 1; p <= pages; p++)); do
    if [ "$(first_line "$p")" = "$topic" ]; then found=$p; break; fi
  done
  [ "$found" -gt 0 ] || fail "no page after page $last opens with \"$topic\""
  echo "page $found: $topic"
  last=$found
done
echo "$pages pages; screenshot $out/screenshot.png"
