#!/usr/bin/env bash
# From a fresh Debian 12 machine to a painted picture: installs packages,
# builds the library and the command-line program, then runs `corvane demo`.
# Arguments go to the demo (e.g. an output file name).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -eq 0 ]; then
  "$root/scripts/bootstrap.sh" >/dev/null
else
  "$root/scripts/bootstrap.sh" >/dev/null || { echo "run scripts/bootstrap.sh as root first" >&2; exit 1; }
fi
cmake --preset default -G Ninja -S "$root" >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target corvane_cli >/dev/null
exec "$root/build/tools/corvane" demo "$@"
