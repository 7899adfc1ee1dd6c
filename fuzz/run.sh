#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time with a fixed seed, each on
# a copy of its seed corpus inside the build directory (the repo is left as
# it is). Fails on any finding: a crash, a sanitizer report, a failed check,
# a leak, a slow input or a target that did not run.
#
#   fuzz/run.sh [build-dir] [seconds per target]     (build-sanitize, 30)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-sanitize}
seconds=${2:-30}
targets=(decoder editor buffer telnet)
work="$build/fuzz-run"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

for t in "${targets[@]}"; do
  if [[ ! -x "$build/fuzz/fuzz_$t" ]]; then
    echo "fuzz/run.sh: $build/fuzz/fuzz_$t is missing: configure with TAMRO_FUZZ=ON (cmake --workflow --preset sanitize)" >&2
    exit 1
  fi
done

rm -rf "$work"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/findings"
  cp fuzz/corpus/"$t"/* "$work/$t/corpus/"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -seed=1 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/$t/findings/" "$work/$t/corpus" >"$work/$t/log" 2>&1 &
  pids+=($!)
done

failed=0
passed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t/log" | tail -n 1)
  corpus=$(ls "$work/$t/corpus" | wc -l)
  if [[ $status -ne 0 || -n "$(ls -A "$work/$t/findings")" || -z "$runs" ]]; then
    echo "fuzz $t: FAILED (exit $status); log $work/$t/log, inputs in $work/$t/findings/"
    tail -n 40 "$work/$t/log"
    failed=$((failed + 1))
  else
    echo "fuzz $t: $runs inputs in ${seconds}s, corpus grew to $corpus files, no findings"
    passed=$((passed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
