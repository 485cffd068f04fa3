#!/usr/bin/env bash
# bench/report on a fixture: the figures of one bench run (two clips, a
# baseline, the untraced runs, the memory run, and 640x480@25 in the panel
# mode, compared with each program's window run, and full screen, compared
# with the bare graph's) and the tables the benchmark printed for that run
# (expected.md). The tables must come out the same
# whatever the order of the files' columns, and with a column the report
# does not know; a column the report needs that a file lacks is named.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
report="$here/../../bench/report"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# Each file of the fixture rewritten, one awk program applied to every row
# (the header row too).
rewrite() {  # name awk-program
  mkdir "$work/$1"
  local f
  for f in "$here/fixture/"*.tsv; do
    awk -F'\t' -v OFS='\t' "$2" "$f" >"$work/$1/$(basename "$f")"
  done
}
cases=(
  "as written|{ print }"
  "columns in reverse order|{ s = \$NF; for (i = NF - 1; i >= 1; i--) s = s OFS \$i; print s }"
  "a column the report does not know, first|{ print (NR == 1 ? \"new_figure\" : \"7.5\"), \$0 }"
)
for c in "${cases[@]}"; do
  name=${c%%|*}
  rewrite "$name" "${c#*|}"
  if ! out=$("$report" "$work/$name" 2>"$work/stderr"); then
    echo "FAIL ($name): bench/report failed: $(cat "$work/stderr")"
    failed=1
    continue
  fi
  if [ -s "$work/stderr" ]; then
    echo "FAIL ($name): bench/report complained: $(cat "$work/stderr")"
    failed=1
  fi
  if ! diff -u "$here/expected.md" <(printf '%s\n' "$out" | sed "s|$work/$name|FIXTURE|g") >"$work/diff"; then
    echo "FAIL ($name): the tables differ from those of the run:"
    cat "$work/diff"
    failed=1
  fi
done

# A file without a column the report reads: the report names it.
mkdir "$work/missing"
cp "$here/fixture/"*.tsv "$work/missing/"
awk -F'\t' -v OFS='\t' '{ for (i = 1; i <= NF; i++) if (i != 11) { printf "%s%s", (n++ ? OFS : ""), $i } print ""; n = 0 }' \
  "$here/fixture/results.tsv" >"$work/missing/results.tsv"
gone=$(head -n 1 "$here/fixture/results.tsv" | cut -f11)
"$report" "$work/missing" >/dev/null 2>"$work/stderr" || true
grep -qF "no column \"$gone\"" "$work/stderr" || {
  echo "FAIL: without the column '$gone' bench/report said: $(cat "$work/stderr")"
  failed=1
}
exit $failed
