#!/usr/bin/env bash
# The bash completion of both programs, run as bash runs it: each case sets
# COMP_WORDS and COMP_CWORD as bash would split the command line (the
# default COMP_WORDBREAKS makes "--data=DIR" three words), calls the
# function that `complete -p` names, and compares COMPREPLY with the
# candidates expected.
#
#   completion_test.sh MISADOSE COMPLETION_DIR
set -uo pipefail
misadose=$1 completions=$2
failures=0 cases=0

# shellcheck source=/dev/null
source "$completions/misadose" || { echo "FAIL: cannot source $completions/misadose"; exit 1; }
# shellcheck source=/dev/null
source "$completions/misadose-data" || { echo "FAIL: cannot source $completions/misadose-data"; exit 1; }

# expect PROGRAM-WORD... -- CANDIDATE... : the last word is the one being
# completed; the candidates in any order.
expect() {
  local words=() want=()
  while [ "$1" != "--" ]; do words+=("$1"); shift; done
  shift
  want=("$@")
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMP_LINE="${words[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  local name=${words[0]##*/} fn
  fn=$(complete -p "$name" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  [ -n "$fn" ] || { echo "FAIL: no completion for $name"; failures=$((failures + 1)); return; }
  "$fn" "$name" "${words[-1]}" "${words[-2]:-}"
  local got want_sorted got_sorted
  got_sorted=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
  want_sorted=$(printf '%s\n' "${want[@]}" | sort)
  cases=$((cases + 1))
  if [ "$got_sorted" != "$want_sorted" ]; then
    failures=$((failures + 1))
    echo "FAIL: ${words[*]:1} <TAB>"
    echo "  expected: $(printf '[%s] ' "${want[@]}")"
    echo "  got:      $(printf '[%s] ' "${COMPREPLY[@]}")"
  fi
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/data-one" "$scratch/data-two" "$scratch/docs"
touch "$scratch/data.toml" "$scratch/data-notes.txt" "$scratch/docs/x"
cd "$scratch" || exit 1

# The incidents, as the program lists them.
mapfile -t incidents < <("$misadose" --incidents)
[ ${#incidents[@]} -eq 19 ] || { echo "FAIL: --incidents gave ${#incidents[@]} lines"; exit 1; }
[ "${incidents[5]}" = $'6\tnitrogen mustard IV overdose' ] || echo "FAIL: incident 6 is '${incidents[5]}'"
title() { printf '%s  %s' "$1" "$(printf '%s\n' "${incidents[@]}" | awk -F'\t' -v n="$1" '$1 == n { print $2 }')"; }

m=$misadose
# Options.
expect "$m" "" -- --help --version --incidents --data --no-mouse --record --report
expect "$m" --v -- --version
expect "$m" --report 6 "" -- --data --no-mouse --report --format --output
expect "$m" --data d "" -- --data --no-mouse --record --report
expect "$m" --report=6 --o -- --output
# Folders after --data, in each of its forms.
expect "$m" --data data- -- data-one data-two
expect "$m" -d "" -- data-one data-two docs
expect "$m" --data = d -- data-one data-two docs
expect "$m" --data = -- data-one data-two docs
# Formats.
expect "$m" --report 1 -f "" -- text markdown html
expect "$m" --report 1 --format m -- markdown
expect "$m" --report 1 --format = h -- html
# Files after --output.
expect "$m" --report 1 -o data. -- data.toml
expect "$m" --report 1 --output data-n -- data-notes.txt
# Files after --record.
expect "$m" --record data-n -- data-notes.txt
# --report: one number fits (the number alone), or several (shown with
# their titles), "all", or the words of a title.
expect "$m" --report 6 -- 6
expect "$m" --report 2 -- 2
expect "$m" --report 1 -- "$(title 1)" "$(title 10)" "$(title 11)" "$(title 12)" "$(title 13)" "$(title 14)" \
  "$(title 15)" "$(title 16)" "$(title 17)" "$(title 18)" "$(title 19)"
expect "$m" --report al -- all "$(title 12)" "$(title 13)" "$(title 15)" "$(title 16)"
expect "$m" --report = ALL -- all "$(title 15)" "$(title 16)"
expect "$m" --report "pois oral" -- "$(title 2)" "$(title 5)" "$(title 14)" "$(title 16)" "$(title 17)"
expect "$m" --report "MUSTARD I" -- 6
expect "$m" --report '"mustard i' -- 6
expect "$m" --report "'pyrimidine" -- "$(title 8)" "$(title 9)"
expect "$m" --report analog -- "$(title 8)" "$(title 9)" "$(title 14)"
expect "$m" --report "" -- all "$(title 1)" "$(title 2)" "$(title 3)" "$(title 4)" "$(title 5)" "$(title 6)" \
  "$(title 7)" "$(title 8)" "$(title 9)" "$(title 10)" "$(title 11)" "$(title 12)" "$(title 13)" "$(title 14)" \
  "$(title 15)" "$(title 16)" "$(title 17)" "$(title 18)" "$(title 19)"
expect "$m" --report xyz --

# The data tool: commands, options, then its operands.
expect misadose-data "" -- build check dump diff preview
expect misadose-data d -- dump diff
expect misadose-data check --format "" -- text json
expect misadose-data diff --format h -- html
expect misadose-data diff --format html "" -- data-one data-two docs data.toml
expect misadose-data diff data-one data -- data-one data-two data.toml
expect misadose-data diff data-one data.toml "" --
expect misadose-data diff - -- --help --format
expect misadose-data preview "" -- data-one data-two docs data.toml
expect misadose-data preview --log data-n -- data-notes.txt
expect misadose-data preview --log notes.log data -- data-one data-two data.toml
expect misadose-data preview - -- --help --log
expect misadose-data ch -- check
expect misadose-data - -- --help --version
expect misadose-data build "" -- data-one data-two docs data.toml
expect misadose-data build data -- data-one data-two data.toml
expect misadose-data build data.toml data- -- data-one data-two
expect misadose-data build data.toml out "" --
expect misadose-data check d -- data-one data-two docs data.toml
expect misadose-data check data-one data.toml d -- data-one data-two docs data.toml
expect misadose-data dump --help data-t -- data-two
expect misadose-data check - -- --help --format

echo "$cases cases, $failures failed"
[ "$failures" -eq 0 ] || exit 1
echo "$cases passed, 0 failed"
