#!/usr/bin/env bash
# Builds Garvelo into build/ (configured once, then incremental). Prints the compiler's
# output only when the build fails. With CI=true, warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."

werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON
log=build/build.log
mkdir -p build
if [[ ! -f build/CMakeCache.txt ]] || ! grep -q "GARVELO_WERROR:BOOL=$werror" build/CMakeCache.txt; then
    cmake -S . -B build -DGARVELO_WERROR=$werror >"$log" 2>&1 || { cat "$log"; exit 1; }
fi
cmake --build build --parallel "$(nproc)" >"$log" 2>&1 || { grep -E 'error|Error' "$log" | head -60; echo "Build failed: see $log" >&2; exit 1; }
