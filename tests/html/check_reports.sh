#!/usr/bin/env bash
# The reports as validators and a screen reader's tools read them, for one
# incident and for all:
#   - html-validate (tests/html/.htmlvalidate.json: its recommended rules,
#     void elements self-closed, as the page is well-formed XML too) finds
#     no error in the web page;
#   - axe-core, run in headless Chromium on the page, finds no violation
#     (unique landmark names, list items that read as their text, ...);
#   - every link of the Markdown's contents names an anchor that pandoc
#     makes for one of its headings (GitHub's anchors, gfm_auto_identifiers).
#
#   check_reports.sh MISADOSE DATA_DIR OUT_DIR
#
# OUT_DIR keeps the documents and what each tool said. The npm packages are
# those package-lock.json pins, installed by `scripts/setup check`.
set -euo pipefail
misadose=$1 data=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }

for tool in chromium pandoc node; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup check installs it)"
done
for package in html-validate axe-core; do
  [ -e "$here/node_modules/$package/package.json" ] ||
    fail "the npm package $package is missing in $here (scripts/setup check installs it)"
done
rm -rf "$out"
mkdir -p "$out"

for which in 6 all; do
  "$misadose" --report "$which" -f html -d "$data" -o "$out/$which.html"
  "$misadose" --report "$which" -f markdown -d "$data" -o "$out/$which.md"
done

echo "== html-validate"
if ! node "$here/node_modules/html-validate/bin/html-validate.mjs" --config "$here/.htmlvalidate.json" \
    "$out/6.html" "$out/all.html" >"$out/html-validate.txt" 2>&1; then
  cat "$out/html-validate.txt"
  fail "html-validate found errors"
fi

echo "== axe-core in Chromium"
flags=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
       --disable-sync "--user-data-dir=$out/profile" --virtual-time-budget=60000)
if [ "$(id -u)" -eq 0 ]; then flags+=(--no-sandbox); fi
for which in 6 all; do
  # The page with axe-core and a script that runs it and writes what it
  # found into the page, where --dump-dom shows it.
  {
    sed 's#</body>##; s#</html>##' "$out/$which.html"
    echo "<script src=\"file://$here/node_modules/axe-core/axe.min.js\"></script>"
    cat <<'SCRIPT'
<script>
function misadoseAxeResult(list) {
  var out = document.createElement("pre");
  out.id = "axe-result";
  out.textContent = JSON.stringify(list);
  document.body.appendChild(out);
}
axe.run(document, { resultTypes: ["violations"] }).then(function (r) {
  misadoseAxeResult(r.violations.map(function (v) {
    return { id: v.id, impact: v.impact, help: v.help,
             nodes: v.nodes.map(function (n) { return n.target.join(" "); }).slice(0, 5) };
  }));
}, function (e) { misadoseAxeResult([{ id: "axe-did-not-run", help: String(e), nodes: [] }]); });
</script>
</body>
</html>
SCRIPT
  } >"$out/$which.axe.html"
  timeout 180 chromium "${flags[@]}" --dump-dom "file://$out/$which.axe.html" >"$out/$which.dom.html" \
    2>"$out/chromium.log" || fail "chromium did not load $which.axe.html (see $out/chromium.log)"
  result=$(sed -n 's#.*<pre id="axe-result">\(.*\)</pre>.*#\1#p' "$out/$which.dom.html")
  [ -n "$result" ] || fail "axe-core gave no result on the report of $which"
  printf '%s\n' "$result" >"$out/$which.axe.json"
  if [ "$result" != "[]" ]; then
    echo "$result"
    fail "axe-core found violations in the report of $which"
  fi
done

echo "== Markdown anchors (pandoc)"
for which in 6 all; do
  pandoc -f gfm -t html "$out/$which.md" | grep -o ' id="[^"]*"' | sed 's/ id="//; s/"$//' | sort -u \
    >"$out/$which.ids"
  grep -o '](#[^)]*)' "$out/$which.md" | sed 's/^](#//; s/)$//' | sort -u >"$out/$which.links" || true
  unresolved=$(comm -23 "$out/$which.links" "$out/$which.ids")
  [ -z "$unresolved" ] || fail "links of the report of $which that name no heading: $unresolved"
done
# The report of all has a contents entry for each incident and for the
# two lists they share.
links=$(wc -l <"$out/all.links")
[ "$links" -eq 21 ] || fail "the report of all has $links contents links, not 21"
echo "== the reports pass html-validate, axe-core and the anchor check"
