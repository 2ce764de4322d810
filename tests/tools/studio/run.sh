#!/usr/bin/env bash
# Browser tests of `corvane studio`: installs playwright-core from the lock
# file into the work folder and drives Debian's Chromium (never a download).
# usage: run.sh PROGRAM WORKDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prog=$(realpath "$1")
mkdir -p "$2"; work=$(realpath "$2")
mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$work/"
cd "$work"
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefer-offline --no-audit --no-fund --loglevel=error
exec node "$here/studio.test.mjs" "$prog" "$work"
