# Tab-separated files with a header row, as bench/collect writes them and
# bench/report reads them: columns go by name, never by position. Source it.

# Appends a row of NAME=VALUE arguments to FILE. A new file gets the names
# as its header row; a file already begun must have the same names in the
# same order, so that a column added in one place cannot shift the others.
tsv_add() {  # file name=value...
  local file=$1 header="" row="" pair
  shift
  for pair; do
    [[ $pair == *=* ]] || { echo "tsv_add $file: '$pair' is not NAME=VALUE" >&2; return 1; }
    header+=${header:+$'\t'}${pair%%=*}
    row+=${row:+$'\t'}${pair#*=}
  done
  if [ ! -s "$file" ]; then
    printf '%s\n' "$header" >"$file"
  elif [ "$(head -n 1 "$file")" != "$header" ]; then
    echo "tsv_add $file: columns '$header', the file has '$(head -n 1 "$file")'" >&2
    return 1
  fi
  printf '%s\n' "$row" >>"$file"
}

# Runs an awk program over FILE's rows (the header row excluded); in it,
# v("NAME") is the row's value in the column named NAME, and has("NAME")
# tells whether there is such a column. A name the file lacks ends awk with
# status 2, naming it. Extra arguments go to awk before the program
# (-v settings). A missing file has no rows.
tsv_awk() {  # file program [awk options...]
  local file=$1 program=$2
  shift 2
  [ -e "$file" ] || file=/dev/null
  awk -F'\t' "$@" '
    function has(name) { return name in tsv_column }
    function v(name) {
      if (!(name in tsv_column)) {
        printf "%s: no column \"%s\"\n", FILENAME, name >"/dev/stderr"
        tsv_failed = 1
        exit 2
      }
      return $tsv_column[name]
    }
    FNR == 1 { for (i = 1; i <= NF; i++) tsv_column[$i] = i; next }
  '"$program"'
    END { if (tsv_failed) exit 2 }' "$file"
}

# The values of one column, space-separated, of the rows whose named
# columns have the values given: tsv_values FILE COLUMN [NAME=VALUE...]
tsv_values() {
  local file=$1 column=$2
  shift 2
  tsv_awk "$file" '
    BEGIN { n = split(filters, f, "\n"); for (i = 1; i <= n; i++) { if (f[i] == "") continue; k = index(f[i], "="); want[substr(f[i], 1, k - 1)] = substr(f[i], k + 1) } }
    { for (name in want) if (v(name) != want[name]) next; printf "%s ", v(column) }' \
    -v column="$column" -v filters="$(printf '%s\n' "$@")"
}

# One value of a two-column NAME/VALUE file, such as the run's settings.
tsv_setting() {  # file name
  tsv_awk "$1" 'v("name") == want { print v("value"); found = 1 } END { if (!found) exit 1 }' -v want="$2"
}
