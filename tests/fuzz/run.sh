#!/usr/bin/env bash
# Builds and runs the fuzz targets of the library's text readers with clang's
# libFuzzer: decimal integers, integers in a base, kvConvBase (Gray code
# included), the float reader, and the fraction, polynomial, matrix and
# complex readers. Each target's own reader sources are compiled
# with clang (coverage, AddressSanitizer, UBSan); the rest comes from a regular
# build's static libraries. Seeds are in tests/fuzz/corpus/<target>; what a run
# finds stays in <build>/fuzz/<target>.
# usage: tests/fuzz/run.sh <build-dir> [seconds per target (default 60)] [target...]
#        KV_FUZZ_RUNS=N runs N inputs per target instead of a time limit.
#        KV_FUZZ_TIMEOUT=S allows S seconds of wall time per input (default 20;
#        raise it for runs under nice on a busy machine, where a 0.3 s input
#        can wait far longer than that for the CPU).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/tests/fuzz/limit.sh"
build="$(cd "$1" && pwd)"
seconds="${2:-60}"
shift $(( $# < 2 ? $# : 2 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_parse_decimal fuzz_radix_integer fuzz_convbase fuzz_float_parse fuzz_rational_text)
out="$build/fuzz"
mkdir -p "$out"
cxx=clang++
command -v ccache >/dev/null && cxx="ccache clang++"
int="$root/integer"
flt="$root/floating"
for t in "${targets[@]}"; do
  case "$t" in
    fuzz_parse_decimal) srcs=("$int/BigInteger.cpp" "$int/DecimalText.cpp"); libs=("$build/libkv_integer.a") ;;
    fuzz_radix_integer|fuzz_convbase)
      srcs=("$int/Radix.cpp" "$flt/RadixText.cpp" "$int/DecimalText.cpp")
      libs=("$build/libkv_floating.a" "$build/libkv_integer.a") ;;
    fuzz_float_parse) srcs=("$flt/FloatText.cpp" "$int/DecimalText.cpp"); libs=("$build/libkv_floating.a" "$build/libkv_integer.a") ;;
    fuzz_rational_text)
      srcs=("$root/rational/Fraction.cpp" "$root/rational/Poly.cpp" "$root/rational/MatrixText.cpp" "$flt/TextField.cpp"
            "$root/complex/BigComplex.cpp" "$flt/FloatText.cpp" "$int/DecimalText.cpp")
      libs=("$build/libkv_rational.a" "$build/libkv_complex.a" "$build/libkv_floating.a" "$build/libkv_integer.a") ;;
    *) echo "unknown target $t" >&2; exit 2 ;;
  esac
  objs=()
  for src in "$root/tests/fuzz/$t.cpp" "${srcs[@]}"; do
    obj="$out/$t-$(basename "$src" .cpp).o"
    $cxx -std=c++20 -O1 -g -fsanitize=fuzzer-no-link,address,undefined -I"$root" -c "$src" -o "$obj"
    objs+=("$obj")
  done
  clang++ -fsanitize=fuzzer,address,undefined "${objs[@]}" "${libs[@]}" -o "$out/$t"
  mkdir -p "$out/$t.corpus"
  fuzz_limit "$seconds"
  echo "== $t"
  status=0
  (cd "$out" && "./$t" "${limit[@]}" -max_len=4096 -timeout="${KV_FUZZ_TIMEOUT:-20}" -rss_limit_mb=3072 -print_final_stats=1 \
    "$t.corpus" "$root/tests/fuzz/corpus/$t" >"$t.log" 2>&1) || status=$?
  grep -E "^(Done|stat::number_of_executed_units|SUMMARY|.*(ERROR|Test unit written))" "$out/$t.log" || true
  [ "$status" -eq 0 ] || { echo "$t failed (log: $out/$t.log)" >&2; exit 1; }
done
