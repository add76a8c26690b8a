# shellcheck shell=bash
# Figures shared by bench/compare.sh and bench/instructions.sh, which source
# this file. Their tables are tab-separated: side (before or after), key
# (window|family|posts), then the figures.

# median TABLE SIDE KEY COLUMN [FORMAT]: the median of COLUMN over the rows of
# SIDE and KEY (the mean of the middle two when they are even), or "-".
median() {
  awk -F'\t' -v side="$2" -v key="$3" -v col="$4" '$1 == side && $2 == key && $col != "-" { print $col }' "$1" \
    | sort -g | awk -v format="${5:-%s}" '{ v[NR] = $1 }
      END { if (!NR) { print "-"; exit }
            printf format "\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# change BEFORE AFTER: the change in per cent, or "-" when either is missing.
change() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || a == 0) print "-"; else printf "%+.1f%%", (b / a - 1) * 100 }'
}
