#!/bin/sh
# One line per run: the run, its exit status, and the peak drift ratio of each
# storey (the largest |sway of its floor - sway of the floor below| / its
# height over the steps; the ground does not sway), from the histories that
# "READ" lists in each report.
#   peak_drifts.sh [-u "UNITS"] [-h "HEIGHTS"] > drifts.txt
# The history units of the floors' sways and the storey heights, from the
# ground up, come from the line of the run's deck (the template's)
#   / DRIFTS: UNITS 21 22 HEIGHTS 144.0 144.0
# or from -u "21 22" and -h "144.0 144.0", which take precedence.
# A run whose status is not 0 (a record cut short, a warning, a solution
# ended) is named on standard error as well: its drifts are not those of a
# clean run.
set -eu
units_given=
heights_given=
while [ $# -gt 0 ]; do
  case $1 in
    -u) [ $# -ge 2 ] || { echo "peak_drifts.sh: -u needs the history units, floor by floor" >&2; exit 2; }
        units_given=$2; shift 2 ;;
    -h) [ $# -ge 2 ] || { echo "peak_drifts.sh: -h needs the storey heights" >&2; exit 2; }
        heights_given=$2; shift 2 ;;
    *) echo "peak_drifts.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

header=
for dir in runs/*/; do
  [ -d "$dir" ] || { echo "peak_drifts.sh: no run folder under runs/" >&2; exit 1; }
  run=$(basename "$dir")
  # The storeys: the options, else the deck's DRIFTS line.
  units=$units_given
  heights=$heights_given
  line=$(grep -m1 '^/ *DRIFTS:' "$dir/study.dat" 2>/dev/null || true)
  [ -n "$units" ] || units=$(echo "$line" | sed -n 's/.*UNITS\([0-9 ]*\).*/\1/p')
  [ -n "$heights" ] || heights=$(echo "$line" | sed -n 's/.*HEIGHTS\([0-9.Ee+ -]*\).*/\1/p')
  nu=$(echo $units | wc -w)
  nh=$(echo $heights | wc -w)
  if [ "$nu" -eq 0 ] || [ "$nu" -ne "$nh" ]; then
    echo "peak_drifts.sh: run $run: give one history unit and one height per storey (-u, -h, or a line \"/ DRIFTS: UNITS ... HEIGHTS ...\" in the template): units \"$units\", heights \"$heights\"" >&2
    exit 2
  fi
  if [ -z "$header" ]; then
    header=$(awk -v n="$nu" 'BEGIN { printf "%-24s %6s", "RUN", "STATUS"; for (i = 1; i <= n; i++) printf " %12s", "DRIFT" i }')
    echo "$header"
  fi
  status=$(cat "$dir/status.txt" 2>/dev/null || echo "-")
  [ "$status" = 0 ] || echo "peak_drifts.sh: run $run ended with status $status: see $dir/console.txt" >&2
  awk -v run="$run" -v status="$status" -v units="$units" -v heights="$heights" '
    BEGIN {
      n = split(units, unit, " "); split(heights, h, " ")
      for (i = 1; i <= n; i++) floor_of[unit[i] + 0] = i
    }
    /^ +DEGREE OF FREEDOM .*READ FROM UNIT # *[0-9]+ / {
      s = $0; sub(/.*READ FROM UNIT # */, "", s); u = floor_of[s + 0] + 0; next
    }
    /%5E%/ { u = 0 }
    u { sub(/^ *\*[0-9]+\*/, "") }
    u && $1 ~ /^[0-9]+$/ { sway[u, $1] = $4; step[$1] = 1 }
    END {
      for (k in step)
        for (i = 1; i <= n; i++) {
          d = sway[i, k] - (i > 1 ? sway[i - 1, k] : 0.0); if (d < 0) d = -d
          if (d > peak[i]) peak[i] = d
        }
      printf "%-24s %6s", run, status
      for (i = 1; i <= n; i++) printf " %12.5e", peak[i] / h[i]
      printf "\n"
    }' "$dir/study.out"
done
