#!/usr/bin/env bash
# CI's short fuzz pass: 60 seconds of scripts/fuzz.sh, shared by the
# in-memory target (25 s), the file-based one (15 s), the tool's raw reader
# (10 s) and the tool's reading (10 s), each from its kept corpus. Any finding (crash, sanitizer report, broken rule, hang) fails it.
set -euo pipefail
cd "$(dirname "$0")/.."
exec bash scripts/fuzz.sh "${TAGLENS_FUZZ_SECONDS:-60}"
