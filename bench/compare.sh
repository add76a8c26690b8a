#!/usr/bin/env bash
# Press latency of two builds side by side, for "did this change make a press
# slower?". On a shared or virtual machine the durable-write floor and the
# processor's speed drift by a third between runs minutes apart, far more
# than the few per cent asked of a change, so one run of each cannot answer
# it, and even runs taken in turn differ by up to 9 per cent in presses that
# touch no disk. So the two builds run at the same time, each on a processor
# of its own (swapped every pair), sharing the disk and whatever the machine
# is doing; then, per family and posts, the median of the runs' medians for
# each. On one processor they run in turn instead.
#
# Usage: bench/compare.sh BEFORE_BUILD AFTER_BUILD [PAIRS]
#   BEFORE_BUILD, AFTER_BUILD: build folders holding bench/bench_presses (make
#   one for an older commit with `git worktree add` and tools/setup.sh).
#   PAIRS (10) pairs of runs; BENCH_VISITS (100) visits per run.
# Families pressed fewer than 50 times in all are left out: their medians are
# a handful of presses. cpu is the time a press ran rather than waited for the
# disk; a build whose bench does not print it shows "-".
set -euo pipefail
# shellcheck source=bench/stats.sh
. "$(dirname "$0")/stats.sh"
if [ $# -lt 2 ]; then
  sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
fi
before=$1 after=$2 pairs=${3:-10} visits=${BENCH_VISITS:-100}
for build in "$before" "$after"; do
  [ -x "$build/bench/bench_presses" ] || { echo "no $build/bench/bench_presses: build it first" >&2; exit 1; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

run() { # side pair build [processor]: a run that fails says why and ends the comparison
  local pin=()
  [ $# -lt 4 ] || pin=(taskset -c "$4")
  if ! "${pin[@]}" "$3/bench/bench_presses" --visits "$visits" --scale-visits 0 --backup-visits 0 \
    >"$out/$1-$2.txt" 2>"$out/$1-$2.log"; then
    echo "the $1 build's bench failed in pair $2:" >&2
    tail -n 5 "$out/$1-$2.log" >&2
    return 1
  fi
}
together=$([ "$(nproc)" -ge 2 ] && command -v taskset >/dev/null && echo 1 || echo 0)
for ((i = 1; i <= pairs; i++)); do
  echo "pair $i of $pairs" >&2
  if [ "$together" = 1 ]; then
    run before "$i" "$before" $((i % 2)) &
    first=$!
    run after "$i" "$after" $(((i + 1) % 2)) &
    second=$!
    ok=1
    wait "$first" || ok=0
    wait "$second" || ok=0
    [ "$ok" = 1 ] || exit 1
  else
    run before "$i" "$before" || exit 1
    run after "$i" "$after" || exit 1
  fi
done

# One line per run and family: side, window|family|posts, presses, median,
# cpu; and one line per run with its back-to-back floor. The family table's
# columns are found by its header, so a build from before the cpu column
# still reads.
for f in "$out"/*.txt; do
  side=$(basename "$f" | cut -d- -f1)
  awk -v side="$side" -v floors="$out/floors.tsv" '
    /^floor: one durable transaction/ { for (i = 1; i <= NF; i++) if ($i == "takes") print side "\t" $(i + 1) >>floors }
    /^window +family +posts/ { table = 1; cpu = 0
      for (i = 1; i <= NF; i++) if ($i == "cpu") cpu = i
      next }
    table && /^\(ms;/ { table = 0 }
    table && /^(multisite|sprainentry) / {
      # The family name may hold spaces: it runs from the second field to
      # the posts and presses, the first two whole numbers.
      n = 3; while (n < NF && !($n ~ /^[0-9]+$/ && $(n + 1) ~ /^[0-9]+$/)) n++
      fam = $2; for (i = 3; i < n; i++) fam = fam " " $i
      # Header and row line up from the posts on, the third header field.
      printf "%s\t%s|%s|%s\t%s\t%s\t%s\n", side, $1, fam, $n, $(n + 1), $(n + 2), cpu ? $(n + cpu - 3) : "-"
    }' "$f"
done >"$out/rows.tsv"

sum_of() {
  awk -F'\t' -v side="$1" -v key="$2" '$1 == side && $2 == key { s += $3 } END { print s + 0 }' "$out/rows.tsv"
}

printf '\nPress latency, %s against %s: %d pairs of %d visits (offscreen), %s\n' "$after" "$before" "$pairs" \
  "$visits" "$([ "$together" = 1 ] && echo "each pair run together" || echo "the runs in turn")"
floor_of() { awk -F'\t' -v side="$1" '$1 == side { print $2 }' "$out/floors.tsv" | sort -g | paste -sd' '; }
printf 'floor (one durable transaction, back to back), each run: before %s ms; after %s ms\n\n' \
  "$(floor_of before)" "$(floor_of after)"
printf '%-12s %-24s %5s %8s %8s %8s %8s %8s %8s %8s\n' window family posts presses before after change \
  "cpu bef" "cpu aft" change
cut -f2 "$out/rows.tsv" | sort -u | while IFS='|' read -r window family posts; do
  key="$window|$family|$posts"
  nb=$(sum_of before "$key") na=$(sum_of after "$key")
  [ $((nb + na)) -ge 50 ] || continue
  mb=$(median "$out/rows.tsv" before "$key" 4) ma=$(median "$out/rows.tsv" after "$key" 4)
  cb=$(median "$out/rows.tsv" before "$key" 5) ca=$(median "$out/rows.tsv" after "$key" 5)
  printf '%-12s %-24s %5s %8s %8s %8s %8s %8s %8s %8s\n' "$window" "$family" "$posts" "$nb/$na" "$mb" "$ma" \
    "$(change "$mb" "$ma")" "$cb" "$ca" "$(change "$cb" "$ca")"
done
printf '(ms; presses = before/after, summed over the runs; before and after are the medians of the runs'"'"' medians)\n'
