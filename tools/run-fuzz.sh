#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for FUZZ_SECONDS (default 60),
# seeded from the golden files. Crashes and sanitizer reports stop the run with a non-zero status;
# the reproducer lands in build-fuzz/artifacts/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-$here/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${JOBS:-$(nproc)}

cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTAKTOLINO_BUILD_FUZZ=ON -DTAKTOLINO_BUILD_TESTS=OFF -DTAKTOLINO_BUILD_BENCH=OFF >/dev/null

# target: seed folders
declare -A seeds=(
  [fuzz_dbase_open]="$here/tests/songtable/data"
  [fuzz_grid_file]="$here/tests/presets/data"
  [fuzz_ini_file]="$here/tests/platform/data"
)

cmake --build "$build_dir" -j "$jobs" --target "${!seeds[@]}"

mkdir -p "$build_dir/artifacts"
for target in "${!seeds[@]}"; do
  corpus="$build_dir/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  # The corpus folder collects what the fuzzer finds; the seed folder is only read.
  "$build_dir/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build_dir/artifacts/$target-" "$corpus" ${seeds[$target]}
done
