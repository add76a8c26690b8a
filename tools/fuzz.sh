#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs each for SECONDS on
# its corpus.
# Usage: tools/fuzz.sh [SECONDS]   (default 30)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
out=$top/build-fuzz
targets=(currency field_text paradox)
# A clang build of its own: the code the targets reach is instrumented with
# libFuzzer's coverage, AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S "$top" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DHARUNIRE_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build "$out" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
for target in "${targets[@]}"; do
  work=$out/corpus_$target
  mkdir -p "$work"
  echo "fuzz_$target: $seconds s"
  set +e
  "$out/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=256 -print_final_stats=1 \
    -artifact_prefix="$out/$target-" "$work" "$top/tests/fuzz/corpus/$target" >"$out/$target.log" 2>&1
  rc=$?
  set -e
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$out/$target.log"
  if [ $rc -ne 0 ]; then
    tail -40 "$out/$target.log" >&2
    echo "fuzz_$target found a failing input (saved under $out)" >&2
    exit 1
  fi
done
