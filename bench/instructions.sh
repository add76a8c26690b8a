#!/usr/bin/env bash
# The work each press does, counted in instructions, for two builds side by
# side: the answer to "did this change make a press slower?" that no drift of
# the disk or the processor can blur (bench/compare.sh times the same presses,
# disk included, and needs many runs to see a few per cent). Both builds run
# the press benchmark under callgrind, which counts every measured press on
# its own; printed per family and posts is the median press of each and the
# change. What the kernel does for a press (its writes and syncs) is not
# counted here: strace -c shows that side.
#
# Usage: bench/instructions.sh BEFORE_BUILD AFTER_BUILD [VISITS]
#   BEFORE_BUILD, AFTER_BUILD: build folders holding bench/bench_presses, each
#   built with valgrind installed (tools/setup.sh installs it); a build whose
#   bench does not name its presses to callgrind gives no figures.
#   VISITS (10) per window; each run takes about a minute.
set -euo pipefail
# shellcheck source=bench/stats.sh
. "$(dirname "$0")/stats.sh"
if [ $# -lt 2 ]; then
  sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
fi
before=$1 after=$2 visits=${3:-10}
for build in "$before" "$after"; do
  [ -x "$build/bench/bench_presses" ] || { echo "no $build/bench/bench_presses: build it first" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "valgrind is missing: run tools/setup.sh" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

declare -A pid
for side in before after; do
  build=$before
  [ "$side" = before ] || build=$after
  mkdir "$out/$side"
  valgrind --tool=callgrind --callgrind-out-file="$out/$side/cg" \
    "$build/bench/bench_presses" --visits "$visits" --scale-visits 0 --backup-visits 0 >/dev/null 2>"$out/$side.log" &
  pid[$side]=$!
done
ok=1
for side in before after; do
  if ! wait "${pid[$side]}"; then
    echo "the $side build's bench failed under callgrind:" >&2
    grep -v '^==[0-9]*==' "$out/$side.log" | tail -n 5 >&2
    ok=0
  fi
done
[ "$ok" = 1 ] || exit 1

# One line per press: side, window|family|posts, instructions. Each dump
# names its press in its trigger line; the rollback journal's runs are left
# out, as in the family table.
for side in before after; do
  for f in "$out/$side"/cg.*; do
    awk -v side="$side" '
      /^desc: Trigger: Client Request: / { sub(/^desc: Trigger: Client Request: /, ""); label = $0 }
      /^(summary|totals): / && label != "" { print side "\t" label "\t" $2; exit }' "$f"
  done
done | grep -v -- '-rollback|' >"$out/presses.tsv" || true
if ! [ -s "$out/presses.tsv" ]; then
  echo "no press was counted: build both benches with valgrind installed (see $out/*.log)" >&2
  trap - EXIT
  exit 1
fi

count_of() { awk -F'\t' -v side="$1" -v key="$2" '$1 == side && $2 == key { n++ } END { print n + 0 }' "$out/presses.tsv"; }

printf '\nInstructions per press, %s against %s: %d visits per window, under callgrind\n\n' "$after" "$before" "$visits"
printf '%-12s %-24s %5s %9s %12s %12s %8s\n' window family posts presses before after change
cut -f2 "$out/presses.tsv" | sort -u | while IFS='|' read -r window family posts; do
  key="$window|$family|$posts"
  b=$(median "$out/presses.tsv" before "$key" 3 %.0f) a=$(median "$out/presses.tsv" after "$key" 3 %.0f)
  printf '%-12s %-24s %5s %9s %12s %12s %8s\n' "$window" "$family" "$posts" \
    "$(count_of before "$key")/$(count_of after "$key")" "$b" "$a" "$(change "$b" "$a")"
done
printf '(presses = before/after; before and after are the median press'"'"'s instructions, user space only)\n'
