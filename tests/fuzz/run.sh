#!/usr/bin/env bash
# Builds and runs the decimal-reader fuzz target with clang's libFuzzer.
# The reader's own sources are compiled with clang (instrumented for coverage,
# AddressSanitizer and UBSan); the rest of the integer library comes from a
# regular build's libkv_integer.a.
# usage: tests/fuzz/run.sh <build-dir with libkv_integer.a> [seconds]   (default 60)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
seconds="${2:-60}"
out="$build/fuzz"
mkdir -p "$out/corpus"
printf '123' >"$out/corpus/plain"
printf -- '- 1 2.5' >"$out/corpus/decorated"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I"$root" \
  "$root/tests/fuzz/fuzz_parse_decimal.cpp" "$root/integer/BigInteger.cpp" \
  "$build/libkv_integer.a" -o "$out/fuzz_parse_decimal"
"$out/fuzz_parse_decimal" -max_total_time="$seconds" -max_len=4096 "$out/corpus"
