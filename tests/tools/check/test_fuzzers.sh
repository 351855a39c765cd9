#!/usr/bin/env bash
# The fuzz runner on fake targets (scripts that take libFuzzer's arguments):
# passing targets run with their seeds and time, no more at once than half
# the jobs; a target that faults stops the run at once, with its log's tail
# and the input it kept, and the targets still running are stopped.
set -u
runner=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# fake NAME BODY: a target that records its arguments and run, then runs BODY
fake() {
  cat >"$work/build/fuzz/$1" <<EOF
#!/usr/bin/env bash
echo "\$@" >"$work/args.$1"
echo "start \$(date +%s.%N)" >>"$work/times"
for a in "\$@"; do case \$a in -artifact_prefix=*) prefix=\${a#-artifact_prefix=} ;; esac; done
corpus=\${@: -1}
$2
echo "end \$(date +%s.%N)" >>"$work/times"
EOF
  chmod +x "$work/build/fuzz/$1"
}

fresh() {
  rm -rf "$work/build" "$work/seeds" "$work"/args.* "$work/times"
  mkdir -p "$work/build/fuzz" "$work/seeds/fuzz_a"
  echo seed >"$work/seeds/fuzz_a/one"
}

# the largest number of targets running at one moment
most_at_once() {
  sort -k2 -g "$work/times" | awk '$1 == "start" { n++; if (n > m) m = n } $1 == "end" { n-- } END { print m + 0 }'
}

fresh
for t in a b c d; do fake "fuzz_$t" 'ls "$corpus" >"'"$work"'/corpus.$(basename "$0")"; sleep 1'; done
out=$(KIVO_JOBS=4 KIVO_FUZZ_SECONDS=7 "$runner" "$work/build" "$work/seeds" 2>&1)
rc=$?
[ "$rc" -eq 0 ] || fail "passing targets: exit $rc; output: $out"
for t in a b c d; do
  grep -q -- "-max_total_time=7 " "$work/args.fuzz_$t" 2>/dev/null || fail "fuzz_$t did not run for the given time"
done
grep -qx one "$work/corpus.fuzz_a" || fail "fuzz_a did not start from its seed"
[ "$(most_at_once)" -eq 2 ] || fail "passing targets: $(most_at_once) at once, expected 2 of KIVO_JOBS=4"

fresh
fake fuzz_a 'sleep 1'
fake fuzz_b 'sleep 0.2; echo "==1== ERROR: planted fault"; echo "Test unit written to ${prefix}crash-1234"; : >"${prefix}crash-1234"; exit 1'
fake fuzz_c 'echo $$ >"'"$work"'/pid.fuzz_c"; exec sleep 60'
fake fuzz_d 'sleep 1'
start=$SECONDS
out=$(KIVO_JOBS=6 "$runner" "$work/build" "$work/seeds" 2>&1)
rc=$?
[ "$rc" -eq 1 ] || fail "planted fault: exit $rc, expected 1; output: $out"
[ $((SECONDS - start)) -lt 30 ] || fail "planted fault: the run waited for the other targets"
grep -q "ERROR: planted fault" <<<"$out" || fail "planted fault: no log tail; output: $out"
grep -q "fuzz: input kept in $work/build/fuzz_b-crash-1234" <<<"$out" || fail "planted fault: no artifact named; output: $out"
grep -q "fuzz: fuzz_b found a fault" <<<"$out" || fail "planted fault: target not named; output: $out"
[ -f "$work/build/fuzz_b-crash-1234" ] || fail "planted fault: artifact not in the build folder"
[ ! -e "$work/args.fuzz_d" ] || fail "planted fault: a target started after the fault"
kill -0 "$(cat "$work/pid.fuzz_c")" 2>/dev/null && fail "planted fault: fuzz_c still runs"

fresh
out=$("$runner" "$work/build" "$work/seeds" 2>&1)
[ $? -eq 1 ] || fail "no targets: the run passed; output: $out"

[ "$failures" -eq 0 ] && echo "fuzz runner: all cases behave"
exit "$failures"
