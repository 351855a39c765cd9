#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a short while, several at once:
#   tools/check/fuzzers.sh BUILD SEEDS
# The targets are BUILD/fuzz/fuzz_*; each starts from its seeds in
# SEEDS/<target>/, copied into BUILD/corpus/<target>, which keeps what
# earlier runs found. Each runs KIVO_FUZZ_SECONDS seconds (default 20).
# Half as many run at once as KIVO_JOBS names (default: the cores), so that
# a target slowed by its neighbours does not run into its per-input limit.
#
# The first target that fails stops the run: the others are stopped, and
# its log's tail and the inputs it wrote are shown.
set -euo pipefail
build=$1
seeds=$2
seconds=${KIVO_FUZZ_SECONDS:-20}
jobs=${KIVO_JOBS:-$(nproc)}
at_once=$((jobs / 2))
[ "$at_once" -ge 1 ] || at_once=1

declare -A running=() # process id -> target
stop_running() {
  local pid
  for pid in "${!running[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${!running[@]}"; do wait "$pid" 2>/dev/null || true; done
  running=()
}
trap stop_running EXIT

start() { # fuzzer
  local name corpus
  name=$(basename "$1")
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  if [ -d "$seeds/$name" ]; then cp -n "$seeds/$name"/* "$corpus"/ 2>/dev/null || true; fi
  echo "fuzz: $name for ${seconds}s"
  "$1" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    -artifact_prefix="$build/$name-" "$corpus" >"$build/$name.log" 2>&1 &
  running[$!]=$name
}

finish_one() { # waits for the next target to end; stops the run when it failed
  local pid= status=0 name
  wait -n -p pid "${!running[@]}" || status=$?
  name=${running[$pid]}
  unset "running[$pid]"
  [ "$status" -eq 0 ] && return 0
  stop_running
  tail -50 "$build/$name.log"
  sed -n 's/.*Test unit written to \(.*\)$/fuzz: input kept in \1/p' "$build/$name.log"
  echo "fuzz: $name found a fault (exit $status)"
  exit 1
}

fuzzers=()
for fuzzer in "$build"/fuzz/fuzz_*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] && fuzzers+=("$fuzzer")
done
[ ${#fuzzers[@]} -gt 0 ] || { echo "fuzz: no targets in $build/fuzz" >&2; exit 1; }
echo "fuzz: ${#fuzzers[@]} targets, $at_once at once"
for fuzzer in "${fuzzers[@]}"; do
  [ ${#running[@]} -lt "$at_once" ] || finish_one
  start "$fuzzer"
done
while [ ${#running[@]} -gt 0 ]; do finish_one; done
