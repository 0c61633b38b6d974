#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each one for a bounded time, all at
# once. Any crash, leak, hang, memory blow-up or sanitizer report fails the
# step; the input that caused it is left in build/fuzz/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${QUORVEX_FUZZ_SECONDS:-20}

rt=$(ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a 2>/dev/null | head -n 1 || true)
if ! command -v clang++-14 >/dev/null || [ -z "$rt" ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang-14 libclang-rt-14-dev
fi

cmake --preset fuzz
cmake --build --preset fuzz

bin=build/fuzz/fuzz
rm -rf "$bin/corpus" "$bin/artifacts" "$bin/logs"
mkdir -p "$bin/artifacts" "$bin/logs"

targets=(tts pjs pan sb zeg scr ssa sub time stream text lines fields nextbynumber scan convert args)
declare -A pids
for t in "${targets[@]}"; do
  mkdir -p "$bin/corpus/$t"
  # The first folder collects new inputs; the starting inputs stay as they are.
  "$bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$bin/artifacts/$t-" -print_final_stats=1 \
    "$bin/corpus/$t" "$bin/seeds/$t" >"$bin/logs/$t.log" 2>&1 &
  pids[$t]=$!
done

failed=()
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
    echo "fuzz_$t: clean ($(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$bin/logs/$t.log" | cut -d' ' -f2) runs)"
  else
    failed+=("$t")
    echo "fuzz_$t: FAILED"
    tail -n 60 "$bin/logs/$t.log"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $bin/artifacts)"
  exit 1
fi
