#!/usr/bin/env bash
# build_depends.sh SOURCE_DIR: every package that scripts/install-deps installs
# for the build or its tests is in debian/control's Build-Depends, so the
# source package builds and tests on a machine that has only those. The ones
# the package build does not use are named below.
set -euo pipefail
src=$1
# build-essential and dpkg-dev are implied by Debian's build tools, debhelper
# by debhelper-compat; the package builds neither the benchmarks nor the fuzz
# targets, and does not run its own package test (lintian).
not_needed="build-essential dpkg-dev debhelper clang libclang-rt-14-dev libbenchmark-dev lintian"

installed=$(sed -n '/^packages=(/,/^)/p' "$src/scripts/install-deps" | sed '1d;$d' | tr -s ' \t' '\n' |
  grep -v '^$' | grep -vxF -f <(tr ' ' '\n' <<<"$not_needed") | LC_ALL=C sort -u)
declared=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$src/debian/control" | sed '$d' |
  sed 's/^Build-Depends://' | tr ',' '\n' | sed -E 's/[<(\[].*//; s/^[ \t]+//; s/[ \t]+$//' |
  grep -v '^$' | LC_ALL=C sort -u)
missing=$(comm -23 <(echo "$installed") <(echo "$declared"))
if [ -n "$missing" ]; then
  echo "scripts/install-deps installs, debian/control's Build-Depends lacks:" $missing
  echo "(add each to Build-Depends, with <!nocheck> if only the tests need it)"
  exit 1
fi
echo "every build and test dependency of scripts/install-deps is in Build-Depends"
