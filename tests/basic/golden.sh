#!/usr/bin/env bash
# golden.sh KVBASIC PLUGIN PROGRAM EXPECTED
# Runs PROGRAM from its own folder (error reports name it as written there)
# and compares with EXPECTED.out, EXPECTED.err and EXPECTED.status.
set -u
kvbasic=$1 plugin=$2 program=$3 expected=$4
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
# EXPECTED.in, when present, is the program's standard input; EXPECTED.args
# its command-line arguments, one a line.
input=/dev/null
[ -f "$expected.in" ] && input=$expected.in
args=()
[ -f "$expected.args" ] && mapfile -t args <"$expected.args"
(cd "$(dirname "$program")" && "$kvbasic" --plugin "$plugin" "$(basename "$program")" "${args[@]}" <"$input") >"$out" 2>"$err"
status=$?
fail=0
if [ ! -f "$expected.out" ]; then
  echo "missing $expected.out"; fail=1
else
  diff -u "$expected.out" "$out" || fail=1
fi
if [ -f "$expected.err" ]; then
  diff -u "$expected.err" "$err" || fail=1
elif [ -s "$err" ]; then
  echo "unexpected standard error:"; cat "$err"; fail=1
fi
want=0
[ -f "$expected.status" ] && want=$(cat "$expected.status")
if [ "$status" != "$want" ]; then
  echo "exit status $status, expected $want"; fail=1
fi
exit $fail
