#!/usr/bin/env bash
# The web page of `misadose-data diff --format html` in headless Chromium at
# three widths: no line of either side ever wraps, and on a screen too
# narrow for both sides the tables scroll sideways while the page itself
# does not grow wider than the window.
#
#   diff_browser_test.sh TOOL SAMPLE_SOURCE OUT_DIR
set -euo pipefail
tool=$1 sample=$2 out=$3

command -v chromium >/dev/null || { echo "FAIL: chromium is missing (scripts/setup check installs it)"; exit 1; }
rm -rf "$out"
mkdir -p "$out"
fail() { echo "FAIL: $*"; exit 1; }

# Two long lines of case characteristics change, a number in each column.
sed 's/^weight = \["21.3 (demo)"/weight = ["22.4 (demo)"/; s/^age = \["5.1 (demo)"/age = ["5.3 (demo)"/' \
  "$sample" >"$out/edited.toml"
status=0
"$tool" diff --format html "$sample" "$out/edited.toml" >"$out/diff.html" || status=$?
[ "$status" -eq 1 ] || fail "diff exited $status, not 1"
grep -q 'Weight (mean/kg): <del>21</del>.<del>3</del> (demo)' "$out/diff.html" || fail "the changed numbers are not marked without their point"

# What the browser laid out, written into the title: the text cells whose
# text takes more than one line, how many tables scroll, and how much wider
# than the window the page is.
measure='<script>
const cells = [...document.querySelectorAll("td.text")].filter(td => td.textContent.length > 0);
const wrapped = cells.filter(td => {
  const range = document.createRange();
  range.selectNodeContents(td);
  return new Set([...range.getClientRects()].map(r => Math.round(r.top))).size > 1;
}).length;
const scrolling = [...document.querySelectorAll(".scroll")].filter(d => d.scrollWidth > d.clientWidth + 1).length;
const over = document.documentElement.scrollWidth - window.innerWidth;
document.title = "cells=" + cells.length + " wrapped=" + wrapped + " scrolling=" + scrolling + " over=" + over;
</script></body>'
sed "s#</body>#${measure//$'\n'/ }#" "$out/diff.html" >"$out/measured.html"

flags=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
       --disable-sync "--user-data-dir=$out/profile")
if [ "$(id -u)" -eq 0 ]; then flags+=(--no-sandbox); fi
for width in 1920 1200 700; do
  timeout 120 chromium "${flags[@]}" --window-size=$width,1000 --dump-dom "file://$out/measured.html" \
    >"$out/dom-$width.html" 2>>"$out/chromium.log" || fail "chromium laid out nothing at $width px (see $out/chromium.log)"
  title=$(sed -n 's#.*<title>\(cells=[^<]*\)</title>.*#\1#p' "$out/dom-$width.html")
  echo "$width px: $title"
  [[ $title =~ ^cells=([0-9]+)\ wrapped=([0-9]+)\ scrolling=([0-9]+)\ over=(-?[0-9]+)$ ]] ||
    fail "$width px: nothing measured (see $out/dom-$width.html)"
  cells=${BASH_REMATCH[1]} wrapped=${BASH_REMATCH[2]} scrolling=${BASH_REMATCH[3]} over=${BASH_REMATCH[4]}
  [ "$cells" -gt 4 ] || fail "$width px: only $cells lines on the page"
  [ "$wrapped" -eq 0 ] || fail "$width px: $wrapped lines wrap"
  [ "$over" -le 0 ] || fail "$width px: the page is $over px wider than the window"
  if [ "$width" -eq 700 ]; then
    [ "$scrolling" -gt 0 ] || fail "$width px: no table scrolls sideways"
  elif [ "$width" -eq 1920 ]; then
    [ "$scrolling" -eq 0 ] || fail "$width px: $scrolling tables scroll, though both sides fit"
  fi
done
echo "PASS"
