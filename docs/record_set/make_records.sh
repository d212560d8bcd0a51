#!/bin/sh
# Fills records/ with the ground records of a study, in g's, each as the
# program reads it: two title lines, then the accelerations.
#   make_records.sh                         a small demonstration set: sine
#                                           pulse trains of five periods, 0.3 g,
#                                           two cycles, then still ground, 4 s
#                                           at 0.01 s
#   make_records.sh [-s N] [-f FORMAT] FILE ...
#                                           your own records: each FILE becomes
#                                           records/NAME.txt (NAME: its name
#                                           without the extension)
# -s N      the FILE's first N lines are its header: they are left out, and the
#           record's two titles are the header's first line and its line that
#           states the time step ("NPTS= 4000, DT= 0.005 SEC"), else its line
#           that states the point count ("4000 POINTS"), else its last line;
#           the values follow as they stand. Lines after the last values that
#           do not begin as a number does (a trailer such as "*** End Data
#           ***") are left out, each with a note.
# -f FORMAT the values are fixed format, read by FORMAT ("(8F10.5)": 8 values
#           a line, 10 columns each), as values that touch ("0.01234-0.00567")
#           must be. FORMAT is kept in records/NAME.fmt; make_decks.sh then
#           makes decks that read the record through it (FMTIN T).
set -eu
mkdir -p records

if [ $# -eq 0 ]; then
  for tp in 0.25 0.35 0.5 0.7 1.0; do
    awk -v tp="$tp" 'BEGIN {
      pi = 3.14159265358979; dt = 0.01; n = 401
      printf "SINE PULSES, PERIOD %s S, 0.3 G\n%d POINTS AT %.2f S\n", tp, n, dt
      for (i = 0; i < n; i++) {
        t = i * dt
        a = (t < 2 * tp) ? 0.3 * sin(2 * pi * t / tp) : 0.0
        printf "%.6f\n", a
      }
    }' > "records/pulse_$tp.txt"
  done
  exit 0
fi

skip=0
format=
while [ $# -gt 0 ]; do
  case $1 in
    -s) [ $# -ge 2 ] || { echo "make_records.sh: -s needs the number of header lines" >&2; exit 2; }
        skip=$2; shift 2 ;;
    -f) [ $# -ge 2 ] || { echo "make_records.sh: -f needs a format such as (8F10.5)" >&2; exit 2; }
        format=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "make_records.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
case $skip in
  ''|*[!0-9]*) echo "make_records.sh: -s $skip is not a number of lines" >&2; exit 2 ;;
esac
if [ -n "$format" ]; then
  # One repeated edit descriptor of reals: (nFw.d), (nEw.d) or (nGw.d).
  echo "$format" | grep -Eiq '^ *\( *[0-9]* *[FEG] *[0-9]+\.[0-9]+ *\) *$' ||
    { echo "make_records.sh: -f $format: give one repeated real field, such as (8F10.5)" >&2; exit 2; }
fi
[ $# -gt 0 ] || { echo "make_records.sh: name the record files" >&2; exit 2; }

for file in "$@"; do
  [ -f "$file" ] || { echo "make_records.sh: no file $file" >&2; exit 1; }
  name=$(basename "$file"); name=${name%.*}
  lines=$(awk 'END { print NR }' "$file")
  [ "$lines" -gt "$skip" ] || { echo "make_records.sh: $file: no values after its $skip header lines" >&2; exit 1; }
  awk -v skip="$skip" -v file="$(basename "$file")" -v path="$file" '
    NR <= skip {
      sub(/\r$/, "")
      if (NR == 1) first = $0
      t = toupper($0)
      # The step decides the analysis: a line with DT= first, then one with
      # "AT 0.01 S"; a count alone is the last choice.
      if (step == "" && t ~ /DT *=/) step = $0
      if (at == "" && t ~ /AT +[0-9.]+([Ee][+-]?[0-9]+)? *S/) at = $0
      if (count == "" && (t ~ /NPTS *=/ || t ~ /[0-9]+ +POINTS/)) count = $0
      last = $0
      next
    }
    NR == skip + 1 {
      if (skip == 0) { first = file; last = "NO HEADER" }
      print first
      print (step != "" ? step : at != "" ? at : count != "" ? count : last)
    }
    {
      sub(/\r$/, "")
      # Lines that do not begin as a number are held: values after them make
      # them part of the record (where make_decks.sh names them), the end of
      # the file makes them its trailer.
      blank = $0 ~ /^[ \t]*$/
      if ((!blank && $0 !~ /^[ \t]*[-+.0-9]/) || (blank && nheld > 0)) { held[++nheld] = $0; line[nheld] = NR; next }
      for (i = 1; i <= nheld; i++) print held[i]
      nheld = 0
      print
    }
    END {
      for (i = 1; i <= nheld; i++)
        if (held[i] !~ /^[ \t]*$/) printf "make_records.sh: %s: line %d \"%s\" follows the last values: left out\n", path, line[i], held[i] > "/dev/stderr"
    }' "$file" > "records/$name.txt"
  if [ -n "$format" ]; then
    echo "$format" | tr -d ' ' > "records/$name.fmt"
  else
    rm -f "records/$name.fmt"
  fi
done
