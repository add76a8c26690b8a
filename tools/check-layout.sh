#!/usr/bin/env bash
# Holds the code to the README's layout map: every `#include "folder/..."` (or
# <folder/...>) of a folder names itself or a folder the map's "may include"
# column lists, and every folder holding code is on the map. Prints each
# include the map does not allow, and each folder it does not name, and exits
# non-zero if there is any.
# Usage: tools/check-layout.sh [SOURCE_DIR]
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
# The map: the lines of the Layout section that name a folder, and the lines
# under them that carry on its "may include" column.
map=$(awk '/^## Layout/ { on = 1; next } /^## / { on = 0 } on' "$top/README.md" |
  awk '/^    [a-z]+\/ / { folder = $1; sub(/\/$/, "", folder); allowed[folder] = substr($0, 19, 35); order[++n] = folder; next }
       /^                  [a-z]/ && folder != "" { allowed[folder] = allowed[folder] " " substr($0, 19, 35) }
       /^$/ { folder = "" }
       END { for (i = 1; i <= n; i++) { f = order[i]; gsub(/  +/, " ", allowed[f]); print f ":" allowed[f] } }')
if [ -z "$map" ]; then
  echo "check-layout: README.md has no layout map" >&2
  exit 1
fi
bad=0
checked=0
while IFS=: read -r folder allowed; do
  allowed=" $(echo "$allowed" | xargs) "
  [ "$allowed" = " any " ] && continue
  [ -d "$top/$folder" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    [[ ${hit#*:} =~ ^#include\ [\"\<]([a-z]+)/ ]] || continue
    used=${BASH_REMATCH[1]}
    checked=$((checked + 1))
    [ "$used" = "$folder" ] && continue
    [ -d "$top/$used" ] || continue
    case "$allowed" in *" $used "*) continue ;; esac
    echo "${file#"$top"/}: includes $used/, which the map does not allow $folder/ to include"
    bad=1
  done < <(grep -rHE '^#include ["<][a-z]+/' "$top/$folder" --include='*.h' --include='*.cpp' || true)
done <<<"$map"
# A folder of code the map does not name would go unchecked: name it. New
# files count before they are added; build folders do not.
mapped=" $(cut -d: -f1 <<<"$map" | xargs) "
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  sources=$(git -C "$top" ls-files --cached --others --exclude-standard -- '*.h' '*.cpp')
else
  sources=$(cd "$top" && find . -path './build*' -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||')
fi
while IFS= read -r folder; do
  case "$mapped" in
    *" $folder "*) ;;
    *) echo "$folder/: holds code, but the README's layout map does not name it"; bad=1 ;;
  esac
done < <(grep / <<<"$sources" | cut -d/ -f1 | sort -u)
# A map whose folders hold no includes checks nothing: a wrong source folder
# or a misread table, never a pass.
if ((checked == 0)); then
  echo "check-layout: no include of the map's folders was found under $top" >&2
  exit 1
fi
exit $bad
