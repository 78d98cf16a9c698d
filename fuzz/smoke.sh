#!/usr/bin/env bash
# A short fuzzing run of every target in fuzz/ with the address and undefined-behaviour
# checks, after replaying the saved regression inputs. The run is the same every time:
# a fixed seed, a fixed number of inputs per target (about 20 s each here) and a fresh
# working corpus, so a result can be repeated and CI cannot fail at random. When clang or
# its libFuzzer runtime is missing nothing is fuzzed and the exit status is 77 (skipped,
# as CTest counts it), never 0. FUZZ_RUNS sets the inputs per target and FUZZ_SEED the
# seed, for longer or different runs by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
seed=${FUZZ_SEED:-1}

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$probe/probe.cpp"
if ! command -v clang++ >/dev/null ||
   ! clang++ -fsanitize=fuzzer,address "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  echo "== fuzzing skipped: clang++ with libFuzzer is not available =="
  exit 77
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZEMBRA_FUZZ=ON -DZEMBRA_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(expr chart keys round_trip)
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

# Inputs per target: about 20 s each under the checks on a two-core machine.
runs_for() {
  case "$1" in
    expr) echo 80000 ;;
    chart) echo 6000 ;;
    keys) echo 700 ;;
    *) echo 1500 ;;
  esac
}

out=$(pwd)/build-fuzz/fuzz-out
rm -rf "$out/corpus"
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t" "$out/artifacts"
  inputs=("$out/corpus/$t" "fuzz/corpus/$t")
  [ -d "fuzz/regressions/$t" ] && inputs+=("fuzz/regressions/$t")
  runs=${FUZZ_RUNS:-$(runs_for "$t")}
  echo "== fuzzing $t: $runs inputs, seed $seed =="
  # Some legal charts (ten thousand axis labels) take a second here under the checks and
  # coverage hooks, and a few tens of milliseconds in a normal build: only a run far
  # beyond that counts as a hang.
  if ! "build-fuzz/fuzz/fuzz_$t" "${inputs[@]}" -runs="$runs" -seed="$seed" -timeout=10 \
       -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
       -artifact_prefix="$out/artifacts/$t-" >"$out/$t.log" 2>&1; then
    tail -n 60 "$out/$t.log"
    echo "fuzzing $t found a failure; the input is in $out/artifacts" >&2
    exit 1
  fi
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)|^#[0-9]+ +DONE" "$out/$t.log" || true
done
