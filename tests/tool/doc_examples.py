#!/usr/bin/env python3
"""Runs the examples of the README and docs/ and compares what they print.

  doc_examples.py TAGLENS SOURCE_DIR WORK_DIR DOC...

An example is an indented block (four spaces) whose lines starting "$ " are
commands; the lines under a command, up to the next command or the end of
the block, are what it must print (stdout, then stderr). A line "..." stands
for any number of lines. Commands run with bash in WORK_DIR, which holds
links to the project's samples/ and tests/, with "build/native/taglens" and
"taglens" meaning TAGLENS; a non-zero exit status is not a failure (check
exits 1 on a file with errors), what is printed is. A document with no
example fails, so that a moved example cannot leave the test holding nothing.
"""
import fnmatch
import os
import re
import shutil
import subprocess
import sys


def examples(path):
    """(line number, command, expected lines) for every "$ " command of the document."""
    found, block = [], []
    lines = open(path, encoding="utf-8").read().split("\n") + [""]
    for number, line in enumerate(lines, 1):
        if line.startswith("    "):
            block.append((number, line[4:]))
            continue
        current = None
        for at, text in block:
            if text.startswith("$ "):
                current = (at, text[2:], [])
                found.append(current)
            elif current:
                current[2].append(text)
        block = []
    return found


def matches(expected, actual):
    if not expected:
        return not actual
    if expected[0] == "...":
        return any(matches(expected[1:], actual[i:]) for i in range(len(actual) + 1))
    return bool(actual) and expected[0] == actual[0] and matches(expected[1:], actual[1:])


def main():
    taglens, source, work, docs = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "bin"))
    for folder in ("samples", "tests"):
        if not os.path.isdir(os.path.join(source, folder)):
            sys.exit(f"no folder {folder}/ in {source}")
        os.symlink(os.path.join(source, folder), os.path.join(work, folder))
    os.symlink(taglens, os.path.join(work, "bin", "taglens"))
    env = dict(os.environ, PATH=os.path.join(work, "bin") + os.pathsep + os.environ["PATH"])
    failures, count = [], 0
    for doc in docs:
        found = examples(os.path.join(source, doc))
        if not found:
            failures.append(f"{doc}: no example")
        for number, command, expected in found:
            count += 1
            run = command.replace("build/native/taglens", "taglens")
            result = subprocess.run(["bash", "-c", run], cwd=work, env=env, capture_output=True)
            actual = (result.stdout + result.stderr).decode("utf-8", "replace").splitlines()
            if not matches(expected, actual):
                failures.append(f"{doc}:{number}: $ {command}\n  expected:\n    " + "\n    ".join(expected) +
                                "\n  printed:\n    " + "\n    ".join(actual))
    print(f"{count} examples in {len(docs)} documents")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
