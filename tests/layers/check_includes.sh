#!/usr/bin/env bash
# Checks every #include of the project's own headers against the layer table of
# docs/architecture.md ("Layers and who may include whom"). The table is read as
# written, so the document and the check cannot drift apart:
#
#   column "folder"       one or more `folder/` names; a file belongs to the
#                         longest folder of the table that holds it
#   column "may include"  a comma list of: itself, own code, system libraries only
#                         (nothing but the folder itself), `platform/` or platform,
#                         the engine or engine (every engine/ folder), foundation,
#                         shell, battle, battle scenes, cards, cultivation, adventure,
#                         social, everything
#
# A folder of the table inside another (`game/battle/scenes/` in `game/battle/`)
# is a layer of its own: the outer folder's word does not reach into it.
#
# A folder may always include its own files. An include is one of the project's
# when its path starts with a top folder of the table ("engine/core/...",
# <game/shell/...>); outside headers are not checked. A word of the table that
# the check does not know, or a source file in no folder of the table, fails too.
#
# Usage: check_includes.sh [project root]   (default: the root above tests/)
# Prints one line per wrong include (file:line, the include, what the layer may
# include) and exits 1 when there is any.
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/../.." && pwd)"}
doc="$root/docs/architecture.md"
[ -f "$doc" ] || { echo "check_includes: $doc not found"; exit 2; }

# The table: the lines starting with "|" after its heading, up to the first other line.
table=$(awk '/^## Layers and who may include whom/ { on = 1; next }
             on && /^\|/ { print; seen = 1; next }
             on && seen { exit }' "$doc")
[ -n "$table" ] || { echo "check_includes: no layer table in $doc"; exit 2; }

declare -A allowed=()   # folder -> space-separated allowed prefixes ("*" = anything)
folders=()
tops=()
bad_table=0
while IFS= read -r row; do
  # Cells: | folder | library | holds | may include |
  IFS='|' read -r _ folder_cell _ _ may_cell _ <<<"$row"
  mapfile -t row_folders < <(grep -oE '`[a-z0-9_./-]+/`' <<<"$folder_cell" | tr -d '`')
  [ ${#row_folders[@]} -gt 0 ] || continue   # the header and the separator line
  prefixes=""
  IFS=',' read -ra words <<<"$may_cell"
  for word in "${words[@]}"; do
    word=$(sed -E 's/^[[:space:]]+|[[:space:]]+$//g; s/`//g' <<<"$word")
    case "$word" in
      itself | "own code" | "system libraries only") ;;
      platform/ | platform) prefixes+=" platform/" ;;
      "the engine" | engine) prefixes+=" engine/" ;;
      foundation) prefixes+=" game/foundation/" ;;
      shell) prefixes+=" game/shell/" ;;
      battle) prefixes+=" game/battle/" ;;
      "battle scenes") prefixes+=" game/battle/scenes/" ;;
      cards) prefixes+=" game/cards/" ;;
      cultivation) prefixes+=" game/cultivation/" ;;
      adventure) prefixes+=" game/adventure/" ;;
      social) prefixes+=" game/social/" ;;
      everything) prefixes+=" *" ;;
      *)
        echo "docs/architecture.md: the layer table's row of ${row_folders[*]} names \"$word\", which this check does not know (tests/layers/check_includes.sh)"
        bad_table=1
        ;;
    esac
  done
  for f in "${row_folders[@]}"; do
    allowed[$f]="$f$prefixes"
    folders+=("$f")
    tops+=("${f%%/*}")
  done
done <<<"$table"
[ "$bad_table" -eq 0 ] || exit 1

mapfile -t tops < <(printf '%s\n' "${tops[@]}" | sort -u)
top_pattern=$(IFS='|'; echo "${tops[*]}")

# Sets layer to the folder of the table that holds a path (the longest match), or to nothing.
layer_of() {
  local f
  layer=""
  for f in "${folders[@]}"; do
    if [[ "$1" == "$f"* && ${#f} -gt ${#layer} ]]; then layer=$f; fi
  done
}

cd "$root"
failed=0
existing=()
for top in "${tops[@]}"; do [ -d "$top" ] && existing+=("$top"); done
sources=(-type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' -o -name '*.inl' \))

while IFS= read -r file; do
  layer_of "$file"
  if [ -z "$layer" ]; then
    echo "$file: in no folder of the layer table of docs/architecture.md (add its folder to the table)"
    failed=1
  fi
done < <(find "${existing[@]}" "${sources[@]}" | sort)

while IFS=: read -r file line text; do
  layer_of "$file"
  [ -n "$layer" ] || continue
  [[ " ${allowed[$layer]} " == *" * "* ]] && continue
  [[ "$text" =~ include[[:space:]]*[\"\<]([^\"\>]+) ]] || continue
  target=${BASH_REMATCH[1]}
  # The included file's own layer: a nested folder must be allowed by name.
  own=$layer
  layer_of "$target"
  target_layer=$layer
  layer=$own
  ok=0
  for prefix in ${allowed[$layer]}; do
    [[ "$target" == "$prefix"* ]] || continue
    # A word naming one folder of the table does not reach a folder nested in it.
    if [ -n "${allowed[$prefix]+set}" ] && [ "$target_layer" != "$prefix" ]; then continue; fi
    ok=1; break
  done
  if [ "$ok" -eq 0 ]; then
    echo "$file:$line: #include \"$target\": $layer may include only ${allowed[$layer]} (docs/architecture.md, layer table)"
    failed=1
  fi
done < <(find "${existing[@]}" "${sources[@]}" -print0 | sort -z |
           xargs -0 grep -nHE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($top_pattern)/" || true)

if [ "$failed" -ne 0 ]; then
  echo "check_includes: includes that break the layer table (fix the include, or the table if the layering changed)"
  exit 1
fi
echo "check_includes: every include of ${existing[*]} follows the layer table"
