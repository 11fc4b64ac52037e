#!/usr/bin/env bash
# Builds and runs the kvbasic front-end fuzz target (lexer, parser, compiler)
# with clang's libFuzzer. basic/ and host/ are compiled with clang
# (coverage, AddressSanitizer, UBSan); programs compile against the plugin
# of a regular build.
# usage: tests/fuzz/kvbasic.sh <build-dir with libkvmath.so> [seconds (default 60)] [libFuzzer options...]
#        KV_FUZZ_RUNS=N runs N inputs instead of a time limit.
# Inputs stop at 1 KiB and the plain (not entropic) schedule is used: together
# they more than double the rate, and the deep-nesting limits that need longer
# texts have their own tests. -O2 and no allocation stacks gain another third;
# a finding still reports where it failed (rerun the input for the allocation stacks).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/tests/fuzz/limit.sh"
build="$(cd "$1" && pwd)"
seconds="${2:-60}"
shift $(( $# < 2 ? $# : 2 ))
out="$build/fuzz-kvbasic"
mkdir -p "$out/corpus"
cxx=clang++
command -v ccache >/dev/null && cxx="ccache clang++"
cmake -DSRC_DIR="$root/docs/reference" -DOUT="$out/ReferenceText.cpp" -P "$root/basic/EmbedReference.cmake"
objs=()
for src in "$root"/basic/*.cpp "$root"/host/*.cpp "$out/ReferenceText.cpp" "$root/tests/fuzz/fuzz_kvbasic.cpp"; do
  [ "$(basename "$src")" = main.cpp ] && continue
  obj="$out/$(basename "$src" .cpp).o"
  $cxx -std=c++20 -O2 -g -fsanitize=fuzzer-no-link,address,undefined -DKV_SANITIZE_BUILD -I"$root" -c "$src" -o "$obj"
  objs+=("$obj")
done
clang++ -fsanitize=fuzzer,address,undefined "${objs[@]}" -lffi -ldl -o "$out/fuzz_kvbasic"
fuzz_limit "$seconds"
KV_PLUGIN="$build/libkvmath.so" ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:malloc_context_size=0}" \
  "$out/fuzz_kvbasic" "${limit[@]}" -max_len=1024 -entropic=0 -timeout=10 -print_final_stats=1 "$@" \
  "$out/corpus" "$root/tests/basic/lang" "$root/tests/basic/kvmath" "$root/examples"
