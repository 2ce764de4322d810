#!/usr/bin/env bash
# Rewrites tests/data/catalogue_hashes.tsv from the current build: run it
# only when a catalogue result is meant to change, then review the diff.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j3 --target corvane_tests
CORVANE_UPDATE_CATALOGUE_HASHES="$PWD/tests/data/catalogue_hashes.tsv" \
  build/tests/corvane_tests --gtest_filter='CatalogueReference.*' --gtest_brief=1
git --no-pager diff --stat -- tests/data/catalogue_hashes.tsv
