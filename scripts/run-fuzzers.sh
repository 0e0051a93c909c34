#!/bin/sh
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each for SECONDS seconds on a
# corpus kept between runs (build-fuzz/corpus/<target>, seeded from fuzz/corpus/<target>).
# Prints per target: the runs made, the coverage reached, and any input that made it fail
# (kept as build-fuzz/findings/<target>/crash-*). Exit status 1 when a target found a fault.
# Usage: scripts/run-fuzzers.sh SECONDS [TARGET...]
set -e
seconds=${1:-60}
if [ $# -gt 0 ]; then shift; fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKOLM_FUZZ=ON -DKOLM_GUI=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "${JOBS:-2}" --target fuzzers
targets="$*"
[ -n "$targets" ] || targets=$(cd build-fuzz/fuzz && ls -- *_fuzz)
failed=0
printf '%-30s %10s %8s %8s  %s\n' target runs cov ft findings
for name in $targets; do
  program="build-fuzz/fuzz/$name"
  [ -x "$program" ] || { echo "$name: no such target"; failed=1; continue; }
  corpus="build-fuzz/corpus/$name"
  findings="build-fuzz/findings/$name"
  mkdir -p "$corpus" "$findings"
  [ -d "fuzz/corpus/$name" ] && cp -rn "fuzz/corpus/$name/." "$corpus/"
  log="build-fuzz/findings/$name.log"
  status=0
  "$program" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  found=$(ls "$findings" | wc -l)
  printf '%-30s %10s %8s %8s  %s\n' "$name" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$found"
  if [ "$status" -ne 0 ]; then
    tail -n 30 "$log"
    failed=1
  fi
done
exit $failed
