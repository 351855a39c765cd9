#!/usr/bin/env bash
# layers.sh [ROOT]: checks every #include "..." of the source tree at ROOT
# (default: this checkout) against the layer order in ROOT/cmake/layers.txt.
#
# A file may include
#   - headers of its own folder, and public headers of its own layer or of
#     a lower one (a layer is a listed folder; an unlisted folder belongs to
#     the nearest listed folder above it);
#   - never another folder's *_local.h (tests and benchmarks reach
#     internals through a header meant for them).
# Files outside the library folders (tests, tools, bench, fuzz) may include
# any public header. Library files never include those folders.
#
# Prints one "layers: " line per violation and exits 1 when there is any.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"
layers=cmake/layers.txt
if [ ! -f "$layers" ]; then
  echo "layers: no $layers under $root" >&2
  exit 2
fi

# Top-level folders of the tree: a quoted include whose first part is not
# one of them (a system or third-party header) is not ours to check.
tops=$(find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' ! -name build -printf '%f ')

find . \( -path ./build -o -path './.*' \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print |
  sed 's|^\./||' | sort |
  { xargs -r grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true; } |
  awk -v layers="$layers" -v tops="$tops" '
    function dirname(p) { return p ~ /\// ? substr(p, 1, match(p, /\/[^\/]*$/) - 1) : "" }
    function layer(p,    best, i) {
      best = ""
      for (i = 1; i <= count; i++)
        if (index(p, name[i] "/") == 1 && length(name[i]) > length(best))
          best = name[i]
      return best
    }
    function report(text) { print "layers: " text; bad = 1 }
    BEGIN {
      while ((getline line < layers) > 0) {
        gsub(/[ \t\r]/, "", line)
        if (line == "" || line ~ /^#/)
          continue
        name[++count] = line
        rank[line] = count
      }
      split(tops, t, " ")
      for (i in t)
        top[t[i]] = 1
    }
    {
      colon = index($0, ":")
      file = substr($0, 1, colon - 1)
      text = substr($0, colon + 1)
      if (!match(text, /"[^"]+"/))
        next
      inc = substr(text, RSTART + 1, RLENGTH - 2)
      if (index(inc, "/") == 0 || !(substr(inc, 1, index(inc, "/") - 1) in top))
        next
      base = inc
      sub(/.*\//, "", base)
      if (base ~ /_local\.h$/ && dirname(inc) != dirname(file))
        report(file ": includes " inc ", the local header of another folder")
      own = layer(file)
      if (own == "")
        next
      theirs = layer(inc)
      if (theirs == "")
        report(file ": includes " inc ", which is outside the library folders")
      else if (rank[theirs] > rank[own])
        report(file ": includes " inc ": " theirs " lies above " own)
    }
    END { exit bad }
  '
