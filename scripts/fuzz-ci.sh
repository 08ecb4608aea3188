#!/usr/bin/env bash
# CI's short fuzz pass: about 60 seconds of scripts/fuzz.sh. Any finding
# (crash, sanitizer report, broken rule, hang) fails it.
set -euo pipefail
cd "$(dirname "$0")/.."
exec bash scripts/fuzz.sh "${TAGLENS_FUZZ_SECONDS:-60}"
