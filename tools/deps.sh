#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing and run as root.
set -euo pipefail
# Oracles and benchmark peers (MPC, FLINT, PARI, mpmath) are for tests and bench/ only; the
# plugin itself uses nothing but the C++ standard library.
pkgs=(g++ cmake make libgmp-dev libmpfr-dev libmpc-dev libflint-dev pari-gp libffi-dev libgtest-dev
      libbenchmark-dev libedit-dev python3 python3-mpmath clang libclang-rt-14-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
fi
