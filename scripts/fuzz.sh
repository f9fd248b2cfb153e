#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in a build folder of their own and runs each for a bounded time over the seeds in fuzz/corpus.
# Usage: scripts/fuzz.sh [BUILD_DIR]   (FUZZ_SECONDS: seconds per target, default 12)
# Exits 77 when this machine has no clang with libFuzzer: the test is then skipped.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$src/build-fuzz}"
seconds="${FUZZ_SECONDS:-12}"

if ! command -v clang++ >/dev/null; then
    echo "clang++ is not installed: fuzzing skipped (scripts/deps.sh installs clang)"
    exit 77
fi
mkdir -p "$out"
probe="$out/probe.cpp"
printf '%s\n' '#include <cstdint>' '#include <cstddef>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *, std::size_t) { return 0; }' >"$probe"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe" -o "$out/probe" >/dev/null 2>&1; then
    echo "clang++ cannot link libFuzzer (libclang-rt-14-dev missing?): fuzzing skipped"
    exit 77
fi

log="$out/build.log"
if [[ ! -f "$out/CMakeCache.txt" ]]; then
    cmake -S "$src" -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DGARVELO_FUZZ=ON >"$log" 2>&1 || { cat "$log"; exit 1; }
fi
cmake --build "$out" --parallel 4 --target fuzz_values fuzz_logbook >"$log" 2>&1 || { tail -60 "$log"; exit 1; }

status=0
for target in values logbook; do
    # New inputs go to a scratch corpus; the committed seeds are only read.
    work="$out/corpus/$target"
    artifacts="$out/artifacts/$target/"
    mkdir -p "$work" "$artifacts"
    echo "fuzz_$target: ${seconds}s"
    if ! "$out/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$artifacts" -print_final_stats=1 \
        "$work" "$src/fuzz/corpus/$target" >"$out/fuzz_$target.log" 2>&1; then
        tail -40 "$out/fuzz_$target.log"
        echo "fuzz_$target found a fault; the input is in $artifacts" >&2
        status=1
    else
        grep -E "^stat::number_of_executed_units|^Done" "$out/fuzz_$target.log" || true
    fi
done
exit $status
