#!/usr/bin/env bash
# The index of units in docs/DESIGN.md: every header's purpose line (the comment
# right under "#pragma once"), by folder.  Without arguments it rewrites the
# index between its two markers; with --check it fails when the index is out of
# date or a header has no purpose line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
design=$root/docs/DESIGN.md
begin='<!-- unit index: scripts/unit-index.sh writes what follows -->'
end='<!-- end of unit index -->'

index() {
    local folder="" missing=0
    while IFS= read -r header; do
        local purpose
        # The first sentence of the comment block that follows "#pragma once".
        purpose=$(awk 'NR == 1 && $0 != "#pragma once" { exit }
                       NR > 1 && /^\/\/ ?/ { sub(/^\/\/ ?/, ""); text = text (text == "" ? "" : " ") $0; next }
                       NR > 1 { exit }
                       END { sub(/\.( .*)?$/, ".", text); print text }' "$root/$header")
        if [[ -z $purpose ]]; then
            echo "no purpose line atop $header" >&2
            missing=1
        fi
        if [[ $(dirname "$header") != "$folder" ]]; then
            folder=$(dirname "$header")
            printf '\n**%s/**\n\n' "$folder"
        fi
        printf -- '- `%s`: %s\n' "$(basename "$header" .h)" "$purpose"
    done < <(cd "$root" && git ls-files '*.h' | grep -v '^tests/data/' |
             awk '{ folder = $0; sub(/\/[^\/]*$/, "", folder); print folder "\t" $0 }' | sort | cut -f2)
    return $missing
}

generated=$(mktemp)
trap 'rm -f "$generated"' EXIT
index > "$generated"
current=$(awk -v b="$begin" -v e="$end" '$0 == e { inside = 0 } inside { print } $0 == b { inside = 1 }' "$design")
if [[ ${1:-} == --check ]]; then
    if [[ "$current" != "$(cat "$generated")" ]]; then
        echo "docs/DESIGN.md's unit index is out of date: run scripts/unit-index.sh" >&2
        exit 1
    fi
    exit 0
fi
awk -v b="$begin" -v e="$end" -v file="$generated" '
    $0 == b { print; while ((getline line < file) > 0) print line; skipping = 1; next }
    $0 == e { skipping = 0 }
    !skipping { print }' "$design" > "$design.new"
mv "$design.new" "$design"
