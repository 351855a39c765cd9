#!/usr/bin/env bash
# The layer check on a small tree of its own: the clean tree passes, and
# each planted violation (an upward include, another folder's local header
# from a library, a test or a subfolder, library code including a tool)
# fails with a line naming the file.
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

make_tree() {
  rm -rf "$work/t"
  mkdir -p "$work/t/cmake" "$work/t/low/sub" "$work/t/high" "$work/t/tests/high" "$work/t/tools/fixture"
  cd "$work/t"
  printf '# lowest first\nlow\nhigh\n' >cmake/layers.txt
  printf '#include "low/low_local.h"\n#include <stdio.h>\n#include "zlib/zlib.h"\n' >low/low.cpp
  printf '#include "low/low.h"\n' >low/sub/sub.cpp
  printf '#include "low/low.h"\n#include "high_local.h"\n#include "high/high_local.h"\n' >high/high.cpp
  printf '#include "high/high.h"\n#include "low/low.h"\n#include "tools/fixture/fixture.h"\n' >tests/high/test_high.cpp
  : >low/low.h
  : >low/low_local.h
  : >high/high.h
  : >high/high_local.h
  : >tools/fixture/fixture.h
  cd - >/dev/null
}

# expect NAME STATUS [FILE the message must name]
expect() {
  local out rc
  out=$("$check" "$work/t" 2>&1)
  rc=$?
  if [ "$rc" != "$2" ] || { [ -n "${3:-}" ] && ! grep -q "^layers: $3: " <<<"$out"; }; then
    echo "FAIL $1: exit $rc, expected $2; output: $out"
    failures=$((failures + 1))
  fi
}

make_tree
expect "clean tree" 0

make_tree
echo '#include "high/high.h"' >>"$work/t/low/low.cpp"
expect "upward include" 1 low/low.cpp

make_tree
echo '#include "low/low_local.h"' >>"$work/t/high/high.cpp"
expect "local header of a lower folder" 1 high/high.cpp

make_tree
echo '#include "high/high_local.h"' >>"$work/t/tests/high/test_high.cpp"
expect "local header from a test" 1 tests/high/test_high.cpp

make_tree
echo '#include "low/low_local.h"' >>"$work/t/low/sub/sub.cpp"
expect "local header of the parent folder" 1 low/sub/sub.cpp

make_tree
echo '#include "tools/fixture/fixture.h"' >>"$work/t/low/low.cpp"
expect "library including a tool" 1 low/low.cpp

make_tree
rm "$work/t/cmake/layers.txt"
expect "no layer order" 2

[ "$failures" -eq 0 ] && echo "layer check: all cases behave"
exit "$failures"
