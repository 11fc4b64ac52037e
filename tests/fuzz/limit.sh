# Sourced by the fuzz scripts. fuzz_limit SECONDS sets the array `limit` to
# libFuzzer's stopping rule: a time limit, or KV_FUZZ_RUNS=N inputs when set.
fuzz_limit() {
  limit=(-max_total_time="$1")
  if [ -n "${KV_FUZZ_RUNS:-}" ]; then limit=(-runs="$KV_FUZZ_RUNS"); fi
}
