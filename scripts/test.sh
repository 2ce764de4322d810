#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to a tested build:
# install packages, configure, build, run every test.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
if [ "$(id -u)" -eq 0 ]; then
  scripts/bootstrap.sh
else
  scripts/bootstrap.sh || { echo "run scripts/bootstrap.sh as root first" >&2; exit 1; }
fi
jobs=$(nproc)
cmake --preset "$preset" -G Ninja
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
# Once more in one process: a test that leans on settings another test left
# behind fails here, where ctest's one-process-per-test would hide it.
bindir=build
[ "$preset" = "asan" ] && bindir=build-asan
"$bindir/tests/corvane_tests" --gtest_brief=1
# The Python package against the library and program just built (never an
# installed copy): CORVANE_LIBRARY pins the file, and pytest fails when it
# collects no test (exit code 5) as on any failure. The sanitizer build's
# library needs the compiler's sanitizer runtimes preloaded into the
# interpreter (which itself is not instrumented, so leaks are not counted).
pyenv=(CORVANE_LIBRARY="$PWD/$bindir/libcorvane.so" CORVANE_CLI="$PWD/$bindir/tools/corvane"
       PYTHONDONTWRITEBYTECODE=1)
runpy=1
if [ "$preset" = "asan" ]; then
  cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:FILEPATH=//p' "$bindir/CMakeCache.txt")
  asan=$("$cxx" -print-file-name=libasan.so)
  ubsan=$("$cxx" -print-file-name=libubsan.so)
  if [ -f "$asan" ] && [ -f "$ubsan" ]; then
    pyenv+=(LD_PRELOAD="$asan:$ubsan" ASAN_OPTIONS=detect_leaks=0)
  else
    echo "python tests: no sanitizer runtimes for $cxx, skipped" >&2
    runpy=0
  fi
fi
if [ "$runpy" = 1 ]; then
  env "${pyenv[@]}" /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests
fi
