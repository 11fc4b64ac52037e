#!/usr/bin/env bash
# cli.sh KVBASIC FIXTURE_PLUGIN: the command-line contract of kvbasic.
set -u
kv=$1 fixture=$2
failures=0

# expect NAME STATUS STDOUT STDERR_PREFIX -- COMMAND...
expect() {
  local name=$1 status=$2 out=$3 errPrefix=$4
  shift 5
  local gotOut gotErr gotStatus errFile
  errFile=$(mktemp)
  gotOut=$("$@" 2>"$errFile")
  gotStatus=$?
  gotErr=$(cat "$errFile")
  rm -f "$errFile"
  if [ "$gotStatus" != "$status" ] || [ "$gotOut" != "$out" ] || [[ "$gotErr" != "$errPrefix"* ]] ||
     { [ -z "$errPrefix" ] && [ -n "$gotErr" ]; }; then
    echo "FAIL $name: status $gotStatus (want $status)"
    echo "  stdout: $(printf %q "$gotOut") (want $(printf %q "$out"))"
    echo "  stderr: $(printf %q "$gotErr") (want prefix $(printf %q "$errPrefix"))"
    failures=$((failures + 1))
  fi
}

expect version 0 "kvbasic 0.2" "" -- "$kv" --version
expect help 0 "$("$kv" --help)" "" -- "$kv" --help
[[ "$("$kv" --help)" == usage:* ]] || { echo "FAIL help text"; failures=$((failures + 1)); }

# -e joins as lines; a program on standard input when it is not a terminal
expect e-lines 0 $'1\n2' "" -- "$kv" --plugin "$fixture" -e 'Dim a As Integer = 1' -e 'Print a' -e 'Print a + 1'
expect stdin 0 "n3" "" -- bash -c "printf 'Print MakeNum(3)\n' | '$kv' --plugin '$fixture'"
expect file-and-e 2 "" "kvbasic:" -- "$kv" -e 'Print 1' some.bas

# exit statuses and their reports
expect syntax 2 "" "-e:2:10: expected an expression, found end of line" -- "$kv" --plugin "$fixture" -e 'Print 1' -e 'Print 1 +'
expect name 2 "" "-e:1:7: unknown name 'nothing'" -- "$kv" --plugin "$fixture" -e 'Print nothing'
expect uncaught 1 "before" "kvbasic: uncaught NumException at -e:2: raised by Boom() As Num" -- \
  "$kv" --plugin "$fixture" -e 'Print "before"' -e 'Dim n As Num = Boom()' -e 'Print "after"'
expect host-exception 1 "" "kvbasic: uncaught DivideByZeroException at -e:1" -- \
  "$kv" --plugin "$fixture" -e 'Print 1 \ 0'

# program arguments, Quit's status, --help NAME
argsbas=$(mktemp --suffix=.bas)
printf 'Print UBound(Args()) + 1\nPrint "[" & Args()(1) & "]"\n' >"$argsbas"
expect args 0 $'2\n[a b]' "" -- "$kv" --plugin "$fixture" "$argsbas" -x 'a b'
rm -f "$argsbas"
expect quit 4 "x" "" -- "$kv" --plugin "$fixture" -e 'Print "x"' -e 'Quit(4)' -e 'Print "y"'
expect help-builtin 0 "Left(s, n): the first n characters of s (built-in)" "" -- "$kv" --plugin "$fixture" --help left
expect help-unknown 1 "no function or method named 'nothing' (kvbasic --list shows them all)" "" -- "$kv" --help nothing
"$kv" --help kvGCD | grep -q "greatest common divisor" || { echo "FAIL --help kvGCD"; failures=$((failures + 1)); }

# --list [TEXT]
expect list-filter 0 $'Num.Pick(x As INT16) As String\nNum.Pick(x As UINT16) As String' "" -- \
  "$kv" --plugin "$fixture" --list pick
"$kv" --plugin "$fixture" --list | grep -qx "Class NumException Inherits RuntimeException" ||
  { echo "FAIL list shows exception classes"; failures=$((failures + 1)); }
"$kv" --plugin "$fixture" --list | grep -qx "Twice(ByRef x As Integer)" ||
  { echo "FAIL list shows global methods"; failures=$((failures + 1)); }

# the plugin beside the binary, and usage errors
expect default-plugin 0 "12345678901234567890" "" -- "$kv" -e 'Print New BigInteger("12345678901234567890")'
expect no-plugin 1 "" "kvbasic: cannot load the plugin" -- "$kv" --plugin /nonexistent/libkvmath.so -e 'Print 1'
expect missing-file 1 "" "kvbasic: cannot read" -- "$kv" /nonexistent/program.bas
expect bad-option 2 "" "kvbasic: unknown option" -- "$kv" --frobnicate

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "command line: all checks passed"
