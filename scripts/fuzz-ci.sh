#!/usr/bin/env bash
# CI's short fuzz pass: 60 seconds of scripts/fuzz.sh, shared by the
# in-memory target (25 s), the file-based one (15 s), the tool's raw reader
# (10 s) and the tool's reading (10 s), each from its kept corpus. Any
# finding (crash, sanitizer report, broken rule, hang) fails it.
#
# It runs beside the other suites (scripts/test.sh), so it takes a third of
# the cores rather than all of them: with a job per core its 60 seconds
# were the most work of the tests stage on 15 cores and took their cores
# from the suites that end last. TAGLENS_FUZZ_JOBS sets another number.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(( $(nproc) / 3 > 1 ? $(nproc) / 3 : 1 ))
exec bash scripts/fuzz.sh "${TAGLENS_FUZZ_SECONDS:-60}" "${TAGLENS_FUZZ_JOBS:-$jobs}"
