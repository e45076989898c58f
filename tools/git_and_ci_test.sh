#!/usr/bin/env bash
# The data repository pieces of the data-format guide, taken from the guide
# itself and run in a throwaway git repository: the .gitignore line keeps
# the lock out of `git status`, the diff driver makes `git diff` show what
# the screens show, and the CI script passes a good update, keeps its
# changes for review, and fails on a source with errors.
#
#   git_and_ci_test.sh TOOL SAMPLE_SOURCE GUIDE WORK_DIR
set -euo pipefail
tool=$(realpath "$1") sample=$(realpath "$2") guide=$(realpath "$3") work=$4
fail() { echo "FAIL: $*"; exit 1; }
command -v git >/dev/null || fail "git is missing"
rm -rf "$work"
mkdir -p "$work/bin"
work=$(realpath "$work")
# The recipes call the tool by its name, as an installed one is.
ln -s "$tool" "$work/bin/misadose-data"
export PATH="$work/bin:$PATH"
# A repository of its own: no user's or system's git settings.
export HOME="$work/home" GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=Test GIT_AUTHOR_EMAIL=test@example.invalid
export GIT_COMMITTER_NAME=Test GIT_COMMITTER_EMAIL=test@example.invalid
mkdir -p "$HOME"

# The fenced block after the line "<!-- NAME -->" in the guide.
block() {
  awk -v mark="<!-- $1 -->" '
    $0 == mark { armed = 1; next }
    armed && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$guide"
}
for name in gitignore gitattributes git-config ci.sh; do
  [ -n "$(block "$name")" ] || fail "the guide has no block '$name'"
done

repo=$work/repo
git init -q "$repo"
cd "$repo"
mkdir sources
cp "$sample" sources/main.toml

# The lock: without the line, git sees it; with it, a committed built set
# rebuilt leaves nothing for git status.
misadose-data build sources/main.toml main >/dev/null
[ -e .main.lock ] || fail "build left no lock beside the folder (the guide says it does)"
git status --porcelain | grep -q '^?? .main.lock$' || fail "git status does not show the lock it should hide"
block gitignore >.gitignore
git add .gitignore sources main
git commit -qm "a source and its set"
misadose-data build sources/main.toml main >/dev/null
[ -z "$(git status --porcelain)" ] || fail "after a rebuild, git status shows: $(git status --porcelain)"

# git diff through the tool.
block gitattributes >.gitattributes
eval "$(block git-config)"
git add .gitattributes
git commit -qm "diff sources as the screens show them"
sed -i 's/^weight = \["21.3 (demo)"/weight = ["22.4 (demo)"/' sources/main.toml
git diff >"$work/git.diff" || fail "git diff failed: $(cat "$work/git.diff")"
grep -qx 'misadose-data diff a/sources/main.toml b/sources/main.toml' "$work/git.diff" || fail "no line naming the source"
grep -q '^=== Incident 1: .* Case characteristics$' "$work/git.diff" || fail "not the screens' diff"
grep -q '^+Age (mean/yr): 5.1 (demo) *Weight (mean/kg): 22.4 (demo)$' "$work/git.diff" || fail "the changed line is missing"
git diff --no-ext-diff | grep -q '^+weight = \["22.4 (demo)"' || fail "--no-ext-diff does not give the text"
# A source added is shown as text; one with errors is trouble that stops git diff.
printf '[incident.1]\ncases = 123456\n' >sources/bad.toml
git add -N sources/bad.toml
git diff -- sources/bad.toml | grep -q '^+cases = 123456$' || fail "an added source is not shown as text"
git add sources/bad.toml
git commit -qm "a bad source"
printf '[incident.1]\ncases = 1234567\n' >sources/bad.toml
if git diff -- sources/bad.toml >/dev/null 2>"$work/trouble.txt"; then fail "a source with errors went through git diff"; fi
grep -q 'incident.1.cases' "$work/trouble.txt" || fail "git diff does not pass on the source's errors: $(cat "$work/trouble.txt")"
git rm -qf sources/bad.toml
git commit -qm "no bad source"

# The CI script: the published set is the one committed before the edit.
block ci.sh >"$work/ci.sh"
mkdir -p "$work/published"
git show HEAD:sources/main.toml >"$work/published.toml"
misadose-data build "$work/published.toml" "$work/published/main" >/dev/null
PUBLISHED=$work/published sh "$work/ci.sh" >"$work/ci.log" 2>&1 || fail "CI failed on a good update: $(cat "$work/ci.log")"
grep -q '^+Age (mean/yr): 5.1 (demo) *Weight (mean/kg): 22.4 (demo)$' review/main.diff || fail "CI kept no changes"
grep -q '<del>21</del>' review/main.html || fail "CI kept no review page"
head -c 1 review/findings.json | grep -q '\[' || fail "CI kept no findings: $(cat review/findings.json)"
if grep -q '"severity": "damage"' review/findings.json; then fail "damage in a good source: $(cat review/findings.json)"; fi
# A second source with errors fails it, and its findings are kept.
printf '[incident.1]\ncases = 123456\n' >sources/second.toml
if PUBLISHED=$work/published sh "$work/ci.sh" >"$work/ci-bad.log" 2>&1; then fail "CI passed a source with errors"; fi
grep -q '"field": "incident.1.cases"' review/findings.json || fail "CI kept no findings: $(cat review/findings.json)"
grep -q 'second.toml:2: incident.1.cases' "$work/ci-bad.log" || fail "CI does not say why: $(cat "$work/ci-bad.log")"
echo PASS
