#!/usr/bin/env bash
# Builds ZEMBRA and runs every test: a normal build, then the same tests under
# AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
jobs=$(nproc)

bash tools/check-format.sh

cmake -S . -B build-asan -DZEMBRA_SANITIZE=ON -DZEMBRA_WERROR=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j "$jobs"
echo "== tests with AddressSanitizer + UndefinedBehaviorSanitizer =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The fuzz smoke run needs clang with libFuzzer; without it the run is skipped (77), which
# is reported again at the end rather than passed over.
fuzz_status=0
bash fuzz/smoke.sh || fuzz_status=$?
if [ "$fuzz_status" -ne 0 ] && [ "$fuzz_status" -ne 77 ]; then
  exit "$fuzz_status"
fi

cmake -S . -B build -DZEMBRA_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
echo "== tests =="
ctest --test-dir build --output-on-failure -j "$jobs"

if [ "$fuzz_status" -eq 77 ]; then
  echo "== SKIPPED: fuzz smoke run (clang++ with libFuzzer is not available; tools/setup.sh installs it) =="
fi
