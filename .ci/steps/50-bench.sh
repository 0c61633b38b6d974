#!/usr/bin/env bash
# Builds the benchmarks (so that they keep compiling) and runs each of them
# briefly on small inputs. Timings on a CI machine say nothing, so missed
# targets (exit status 2 of the script) do not fail the step; a crash does.
# The build is passed as its own baseline too, so that the side-by-side
# figures keep working (one more short run per script).
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ ! -f /usr/include/benchmark/benchmark.h ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libbenchmark-dev
fi

cmake --workflow --preset bench
build/bench/bench/quorvex_bench --benchmark_min_time=0.01 >/dev/null
status=0
python3 bench/run_benchmarks.py --quorvex build/bench/quorvex --baseline build/bench/quorvex --size-mb 2 --runs 1 \
  --small-files 200 --workdir build/bench || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
  echo "run_benchmarks.py failed with status $status"
  exit 1
fi
# A small archive: the walk, --output-dir and the job pool, and --jobs=0
# writing the bytes of --jobs=1 (exit status 1 when they differ).
status=0
python3 bench/archive_bench.py --quorvex build/bench/quorvex --files 300 --runs 1 --workdir build/bench || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
  echo "archive_bench.py failed with status $status"
  exit 1
fi
