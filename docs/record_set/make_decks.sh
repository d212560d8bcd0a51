#!/bin/sh
# One folder per record and scale under runs/: the deck study.dat made from
# a template (frame.tpl, or your own), and the record as the side file
# temp20.out that the deck reads.
#   make_decks.sh [-t TEMPLATE] [-d DT] [SCALE ...]
#                                         (default scales: 0.5 1.0 1.5 2.0)
# A record file records/NAME.txt holds two title lines, then its accelerations
# in g's: free format, any number of values to a line, or fixed format when
# records/NAME.fmt holds its format (make_records.sh -f). Its time step is the
# one its title lines state ("DT= 0.005" or "AT 0.01 S"), or DT for a record
# whose titles state none. A record whose values cannot all be read as
# numbers, whose titles state a point count other than the values it holds or
# a step other than DT, or that has no positive step is refused with its name,
# and no deck is made.
# The template's @NAME@, @SCALE@, @NPTS@, @DT@, @STEP@ and @TF@ are filled in,
# @FMTIN@ with F (free format) or T (fixed), and a line @FORMATS@ is replaced
# by the record's two format lines, (A80) and its value format, or left out.
set -eu
here=$(dirname "$0")
dt_given=
template=$here/frame.tpl
while [ $# -gt 0 ]; do
  case $1 in
    -d) [ $# -ge 2 ] || { echo "make_decks.sh: -d needs the records' time step" >&2; exit 2; }
        dt_given=$2; shift 2 ;;
    -t) [ $# -ge 2 ] || { echo "make_decks.sh: -t needs the template" >&2; exit 2; }
        template=$2; shift 2 ;;
    *) break ;;
  esac
done
[ -f "$template" ] || { echo "make_decks.sh: no template $template" >&2; exit 2; }
[ $# -gt 0 ] || set -- 0.5 1.0 1.5 2.0
# The analysis steps 0.005 s, or the record's step when that is finer.
max_step=0.005

# Prints "NPTS DT" for the record $1, or names the record and the fault on
# standard error and fails. Counts values as the program reads them: free
# format, blanks and commas separate, "r*value" stands for r values, a "/"
# ends the list; fixed format ($2, such as "(8F10.5)"), up to n fields of w
# columns a line, a blank field being 0.0.
inspect() {
  awk -v file="$1" -v dt_given="$dt_given" -v format="${2:-}" '
    function bad(why) { printf "make_decks.sh: record %s: %s\n", file, why > "/dev/stderr"; failed = 1; exit 1 }
    function number(s) { return s ~ /^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([Ee][+-]?[0-9]+)?$/ }
    NR <= 2 {
      t = toupper($0)
      if (match(t, /DT *= *[0-9.]+([Ee][+-]?[0-9]+)?/)) { s = substr(t, RSTART, RLENGTH); sub(/DT *= */, "", s); dt_head = s }
      else if (match(t, /AT +[0-9.]+([Ee][+-]?[0-9]+)? *S/)) { s = substr(t, RSTART, RLENGTH); sub(/^AT +/, "", s); sub(/ *S$/, "", s); dt_head = s }
      if (match(t, /NPTS *= *[0-9]+/)) { s = substr(t, RSTART, RLENGTH); sub(/NPTS *= */, "", s); n_head = s }
      else if (match(t, /[0-9]+ +POINTS/)) { s = substr(t, RSTART, RLENGTH); sub(/ +POINTS/, "", s); n_head = s }
      next
    }
    ended { next }
    format != "" {
      if (per_line == "") {
        fm = toupper(format); gsub(/[() ]/, "", fm)
        match(fm, /[FEG]/); per_line = RSTART > 1 ? substr(fm, 1, RSTART - 1) + 0 : 1
        width = int(substr(fm, RSTART + 1))
      }
      line = $0; sub(/\r$/, "", line); sub(/ +$/, "", line)
      k = int((length(line) + width - 1) / width); if (k > per_line) k = per_line
      for (j = 1; j <= k; j++) {
        v = substr(line, (j - 1) * width + 1, width); gsub(/ /, "", v)
        if (v != "" && !number(v)) bad("line " NR ", field " j ": \"" substr(line, (j - 1) * width + 1, width) "\" is not a value under " format)
      }
      n += k
      next
    }
    {
      line = $0
      gsub(/,/, " ", line)
      k = split(line, f, /[ \t\r]+/)
      for (j = 1; j <= k; j++) {
        v = f[j]
        if (v == "") continue
        if (v ~ /^\//) { ended = 1; break }
        r = 1
        if (index(v, "*") > 0) {
          r = substr(v, 1, index(v, "*") - 1); v = substr(v, index(v, "*") + 1)
          if (r !~ /^[0-9]+$/ || r + 0 < 1) bad("line " NR ": \"" f[j] "\" is not a value")
        }
        if (!number(v)) bad("line " NR ": \"" f[j] "\" is not a value")
        n += r
      }
    }
    END {
      if (failed) exit 1
      if (NR < 2) bad("it has no two title lines")
      if (n < 1) bad("it holds no value after its two title lines")
      if (n_head != "" && n_head + 0 != n) bad("its titles state " n_head " points, it holds " n " values")
      if (dt_given != "" && dt_head != "" && dt_given + 0 != dt_head + 0)
        bad("its titles state the time step " dt_head ", -d gives " dt_given)
      dt = dt_given != "" ? dt_given : dt_head
      if (dt == "") bad("no time step: give it with -d DT or state it in the titles (DT= ...)")
      if (!number(dt) || dt + 0 <= 0) bad("the time step \"" dt "\" is not a positive number")
      print n, dt
    }' "$1"
}

# Every record is checked before any deck is made.
checked=
for rec in records/*.txt; do
  [ -f "$rec" ] || { echo "make_decks.sh: no record in records/*.txt" >&2; exit 1; }
  fmt_file=${rec%.txt}.fmt
  format=
  if [ -f "$fmt_file" ]; then
    format=$(cat "$fmt_file")
    grep -q '^@FORMATS@' "$template" && grep -q '@FMTIN@' "$template" || {
      echo "make_decks.sh: record $rec is fixed format ($format), but $template has no @FMTIN@ and @FORMATS@ line to read it by" >&2
      exit 1
    }
  fi
  info=$(inspect "$rec" "$format") || exit 1
  checked="$checked$rec $info
"
done
printf '%s' "$checked" | while read -r rec npts dt; do
  fmt_file=${rec%.txt}.fmt
  format=
  fmtin=F
  if [ -f "$fmt_file" ]; then
    format=$(cat "$fmt_file")
    fmtin=T
  fi
  step=$(awk -v dt="$dt" -v m="$max_step" 'BEGIN { print (dt + 0 < m + 0) ? dt : m }')
  tf=$(awk -v n="$npts" -v dt="$dt" 'BEGIN { printf "%.10g", (n - 1) * dt }')
  name=$(basename "$rec" .txt)
  for scale in "$@"; do
    dir="runs/${name}_x$scale"
    mkdir -p "$dir"
    sed -e "s/@NAME@/$name/g" -e "s/@SCALE@/$scale/g" -e "s/@NPTS@/$npts/g" \
        -e "s/@DT@/$dt/g" -e "s/@STEP@/$step/g" -e "s/@TF@/$tf/g" -e "s/@FMTIN@/$fmtin/g" "$template" |
      awk -v format="$format" '/^@FORMATS@/ { if (format != "") { print "(A80)"; print format }; next } { print }' \
        > "$dir/study.dat"
    cp "$rec" "$dir/temp20.out"
  done
done
