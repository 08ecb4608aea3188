#!/usr/bin/env python3
"""Checks of taglens list as an inventory, from outside the tool.

  inventory_checks.py csv TAGLENS FILE...
      The --csv output of list, size, fix --dry-run and check, parsed back
      with Python's csv module, holds what their --json-lines output holds.
  inventory_checks.py tiffdump TAGLENS TIFFDUMP DIR
      A catalogue built from `list --json-lines` over every file of DIR
      loses no value that libtiff's tiffdump shows (`tiffdump -m` with no
      cut, each IFD of the chain, and each sub-IFD with `-o OFFSET`), and
      where the library's text and the values read the same field they agree.
"""
import base64
import csv
import io
import json
import math
import os
import re
import subprocess
import sys

BREAK = "\r"  # the library's line break within a text
ASCII, RATIONAL, SRATIONAL, FLOAT, DOUBLE = 2, 5, 10, 11, 12
SUB_IFD_TAGS = {330, 34665, 34853, 40965}


def run(*command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return done.returncode, done.stdout


def json_lines(taglens, *args):
    _, out = run(taglens, *args, "--json-lines", "--no-summary")
    return [json.loads(line) for line in out.decode().splitlines()]


def csv_rows(taglens, *args):
    _, out = run(taglens, *args, "--csv", "--no-summary")
    return list(csv.DictReader(io.StringIO(out.decode(), newline="")))


# What a CSV cell may not hold as it is: control characters (C0 but the line
# break, DEL, C1) and the bidirectional controls, written as \xNN of their
# UTF-8 bytes; and a first character a spreadsheet runs as a formula, which
# gets a leading "'".
ACTING = re.compile("[\x00-\x09\x0b-\x1f\x7f-\x9f\u202a-\u202e\u2066-\u2069]")


def cell(value, encoding="utf-8"):
    """A value as its CSV cell shows it; `encoding`: of the bytes a text came from."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "true" if value else "false"
    text = str(value)
    safe = ACTING.sub(lambda m: "".join(f"\\x{b:02x}" for b in m.group().encode(encoding)), text)
    return "'" + safe if text[:1] in ("=", "+", "-", "@", "\t", "\r") else safe


# Where CSV holds each key of a listing's JSON, level by level: every key
# JSON writes must be here, so that a field JSON gains without a CSV column
# fails. None: CSV has no column for it, for the reason beside it.
RECORD_KEYS = {"file": "file", "fileBytes": "fileBytes", "error": "error",
               "header": None,  # the file's header: CSV rows are entries
               "ifds": None,  # the rows themselves
               "warnings": None,  # on stderr, as in text
               "truncated": None, "listedEntries": None}  # the error row after the rows says where it stopped
IFD_KEYS = {"number": "ifd", "name": "ifd", "tag": "ifd",  # the IFD's path: "1", "1/EXIF"
            "offset": None, "entryCount": None,  # the IFD's own facts: CSV rows are entries
            "entries": None, "subIfds": None,  # the rows themselves
            "listedAs": None}  # an IFD listed already has no rows of its own
ENTRY_KEYS = {"tag": "tag", "name": "name", "type": "type", "typeName": "typeName", "count": "count",
              "libraryCount": "libraryCount", "dataOffset": "offset", "text": "text",
              "textEncoding": "textEncoding", "values": "values", "truncated": "truncated", "meaning": "meaning"}
JSON_CELLS = {"values", "meaning"}  # compact JSON in their cells


def unknown_keys(obj, known, level, failures):
    for key in obj:
        failure = f"list: JSON's {level} key {key!r} has no CSV column and no reason for none"
        if key not in known and failure not in failures:
            failures.append(failure)


def listing_rows(record, failures):
    """The CSV rows a listing's JSON record stands for, in JSON's own keys."""
    unknown_keys(record, RECORD_KEYS, "file", failures)
    blank = {column: "" for column in ENTRY_KEYS.values()}
    blank.update({"file": cell(record["file"]), "fileBytes": record.get("fileBytes", ""), "ifd": "", "error": ""})
    if "error" in record and not record.get("ifds"):
        return [dict(blank, error=record["error"])]
    rows = []

    def add(ifd, path):
        unknown_keys(ifd, IFD_KEYS, "IFD", failures)
        for entry in ifd["entries"]:
            unknown_keys(entry, ENTRY_KEYS, "entry", failures)
            row = dict(blank, ifd=path)
            for key, value in entry.items():
                column = ENTRY_KEYS.get(key)
                if column in JSON_CELLS:
                    row[column] = value  # compared parsed
                elif key == "text":
                    row[column] = cell("\n".join(value), entry.get("textEncoding", "utf-8"))
                elif column:
                    row[column] = cell(value)
            rows.append(row)
        for sub in ifd["subIfds"]:
            if "listedAs" not in sub:
                add(sub, path + "/" + sub["name"])

    for ifd in record.get("ifds", []):
        add(ifd, str(ifd["number"]))
    if "error" in record:
        rows.append(dict(blank, error=record["error"]))  # failed part-way: its rows so far, then why
    elif not rows:
        rows.append(blank)  # a file without entries still has its row
    if record.get("truncated"):
        rows.append(None)  # its error row: any message
    return rows


def same_row(expected, row):
    if expected is None:
        return row["error"] != "" and row["tag"] == ""
    for column, value in expected.items():
        got = row.get(column)
        if column in JSON_CELLS and value != "":
            if got == "" or json.loads(got) != value:
                return False
        elif got != value:
            return False
    return set(row) == set(expected)


def check_csv(taglens, files):
    failures = []
    listings = json_lines(taglens, "list", *files)
    expected = [row for record in listings for row in listing_rows(record, failures)]
    rows = csv_rows(taglens, "list", *files)
    if len(rows) != len(expected):
        failures.append(f"list: {len(expected)} rows from the JSON, {len(rows)} CSV rows")
    for want, row in zip(expected, rows):
        if not same_row(want, row):
            failures.append(f"list --csv differs from list --json-lines: {row} for {want}")
            break
    for command, fields in (
            (["size"], ["width", "height", "xResolution", "yResolution", "resolutionUnit", "error"]),
            (["fix", "--dry-run"], ["outcome", "reason", "oldStripByteCounts", "newStripByteCounts", "dryRun"]),
            (["check"], ["verdict", "reason", "errors", "warnings", "fixable"])):
        records, rows = json_lines(taglens, *command, *files), csv_rows(taglens, *command, *files)
        if len(records) != len(rows):
            failures.append(f"{command[0]}: {len(records)} JSON records, {len(rows)} CSV rows")
            continue
        for record, row in zip(records, rows):
            for field in ["file"] + fields:
                if cell(record.get(field, "")) != row[field]:
                    failures.append(f"{command[0]} {record['file']}: {field} is {record.get(field)!r} in JSON, "
                                    f"{row[field]!r} in CSV")
            for axis in "xy":
                rational = record.get(axis + "ResolutionRational")
                if command == ["size"] and cell(rational and f"{rational[0]}/{rational[1]}") != row[axis + "ResolutionRational"]:
                    failures.append(f"size {record['file']}: {axis}ResolutionRational differs")
    print(f"csv: {len(expected)} list rows and the rows of size, fix and check over {len(files)} files "
          f"({sum(1 for r in listings if 'error' in r)} failed, one row each)")
    return failures


# tiffdump's lines: "Name (tag) TYPE (type) count<values>", or for a tag it
# has no name for "tag (0xhex) TYPE (type) count<values>".
ENTRY = re.compile(r"^(?:(\d+) \(0x[0-9a-f]+\)|.*? \((\d+)\)) \S+ \((\d+)\) (\d+)<(.*)>$")
DIRECTORY = re.compile(r"^Directory \d+: offset (\d+) ")


def tiffdump_ifds(tiffdump, path, offset=None):
    """Per IFD: its offset and its entries as (tag, type, count, value text)."""
    args = [tiffdump, "-m", "1000000000"] + (["-o", str(offset)] if offset is not None else []) + [path]
    _, out = run(*args)
    ifds = []
    for line in out.decode("latin-1").splitlines():
        if m := DIRECTORY.match(line):
            ifds.append((int(m.group(1)), []))
        elif (m := ENTRY.match(line)) and ifds:
            tag = int(m.group(1) or m.group(2))  # named, or a number it has no name for
            ifds[-1][1].append((tag, int(m.group(3)), int(m.group(4)), m.group(5)))
        if offset is not None and len(ifds) > 1:
            break  # -o dumps the chain from there on: the first is the one asked for
    return ifds


def unescape_ascii(text):
    """tiffdump's escapes back to bytes: \\0, \\n and the like, \\ooo."""
    out, i = bytearray(), 0
    named = {"n": 10, "t": 9, "b": 8, "r": 13, "v": 11, "f": 12, "a": 7, "\\": 92, "'": 39, '"': 34, "?": 63}
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            octal = re.match(r"[0-7]{1,3}", text[i + 1:])
            if octal:
                out.append(int(octal.group(0), 8) & 0xFF)
                i += 1 + len(octal.group(0))
                continue
            out.append(named.get(text[i + 1], ord(text[i + 1])))
            i += 2
            continue
        out.append(ord(c))
        i += 1
    return bytes(out)


def string_bytes(entry):
    encoding = "latin-1" if entry.get("textEncoding") == "latin-1" else "utf-8"
    return b"\0".join(s.encode(encoding) for s in entry["values"])


def same_number(token, value):
    return token.lower().startswith(("nan", "inf", "-inf")) if not math.isfinite(value) else token == "%g" % value


def compare_values(dumped, entry):
    """Why the entry's values lose what tiffdump shows, or None."""
    tag, type_, count, shown = dumped
    values = entry["values"]
    if shown == "" and count > 0:
        return None  # tiffdump could not read the value ("Read error accessing tag"): it shows nothing
    if type_ == ASCII:
        dumped_bytes = unescape_ascii(shown)
        if dumped_bytes.endswith(b"\0"):
            dumped_bytes = dumped_bytes[:-1]
        return None if string_bytes(entry) == dumped_bytes else f"ASCII {string_bytes(entry)!r} vs {dumped_bytes!r}"
    tokens = shown.split()
    if isinstance(values, dict):  # a blob: its length, and its head as far as it goes
        head = base64.b64decode(values["head"])
        if values["length"] != count:
            return f"blob of {values['length']} bytes, tiffdump {count}"
        return None if all(int(t, 0) == b for t, b in zip(tokens, head)) else "blob head differs"
    if entry["tag"] == 700 and values and isinstance(values[0], str):  # XMP as its text
        text = bytes(int(t, 0) for t in tokens).split(b"\0")[0]
        return None if values[0].encode("utf-8" if _utf8(text) else "latin-1") == text else "XMP differs"
    if tokens and tokens[-1] == "...":  # tiffdump shows at most 32,768 values of a tag
        tokens = tokens[:-1]
        values = values[:len(tokens)]
    if len(tokens) != len(values):
        return f"{len(values)} values, tiffdump {len(tokens)}"
    for token, value in zip(tokens, values):
        if type_ in (RATIONAL, SRATIONAL):
            n, d = value
            ok = token.lower().startswith(("nan", "inf")) if d == 0 else same_number(token, n / d)
        elif type_ in (FLOAT, DOUBLE):
            ok = value is not None and same_number(token, value) or value is None
        else:
            ok = int(token, 0) == value
        if not ok:
            return f"value {value!r}, tiffdump {token}"
    return None


def _utf8(data):
    try:
        data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def text_agrees(entry, own=False):
    """Where the library's text and the values read the same field, they agree.

    With `own`, the text is the tool's (a big-endian or BigTIFF file): a
    list of every element as its type reads, whatever the count."""
    type_, values, text = entry["type"], entry["values"], BREAK.join(entry["text"])
    if entry.get("truncated") or type_ not in (1, 3, 4, 5) or not isinstance(values, list) or not values:
        return True  # ASCII and blobs have their own comparison with tiffdump
    if type_ != RATIONAL and not all(isinstance(v, int) for v in values):
        return True  # XMP as its text
    flat = text.replace(BREAK, "")
    if type_ == RATIONAL:
        return flat == f"{values[0][0]}/{values[0][1]}"
    size = {1: 1, 3: 2, 4: 4}[type_]
    if own:
        shown = [int(s) for s in ",".join(line for line in entry["text"] if line).split(",")]
        return shown == values[:len(shown)]
    if entry["count"] * size <= 4:  # the whole field as one signed number
        field = sum(v << (8 * size * i) for i, v in enumerate(values))
        return int(flat) == (field - (1 << 32) if field >= 1 << 31 else field)
    # A list: a line break stands where a comma would, and the list ends
    # before the 2,047th character; LONGs read as signed 32-bit numbers.
    # A text that ends in a break has an empty last line.
    shown = [int(s) for s in ",".join(line for line in entry["text"] if line).split(",")]
    signed = [v - (1 << 32) if size == 4 and v >= 1 << 31 else v for v in values]
    return shown == signed[:len(shown)]


def check_tiffdump(taglens, tiffdump, directory):
    failures, compared, files, subIfds = [], 0, 0, 0
    paths = files_of([directory])
    if not paths:
        return [f"{directory}: no files"]
    for path in paths:
        records = json_lines(taglens, "list", path)
        if not records or "error" in records[0]:
            continue
        files += 1
        listed = {}  # offset -> entries, the chain's and the sub-IFDs'

        def collect(ifd):
            if ifd["offset"] is not None and "listedAs" not in ifd:
                listed[ifd["offset"]] = ifd["entries"]
            for sub in ifd["subIfds"]:
                collect(sub)

        for ifd in records[0]["ifds"]:
            collect(ifd)
        dumped = tiffdump_ifds(tiffdump, path)
        for ifd in records[0]["ifds"]:
            for sub in ifd["subIfds"]:
                stack = [sub]
                while stack:
                    s = stack.pop()
                    stack.extend(s["subIfds"])
                    if "listedAs" not in s:
                        dumped += tiffdump_ifds(tiffdump, path, s["offset"])[:1]
                        subIfds += 1
        for offset, entries in dumped:
            if offset not in listed:
                failures.append(f"{path}: tiffdump shows an IFD at {offset} that the listing has not")
                continue
            ours = listed[offset]
            for entry, dumped_entry in zip(ours, entries):
                if entry["tag"] != dumped_entry[0]:
                    failures.append(f"{path} IFD at {offset}: tag {entry['tag']}, tiffdump {dumped_entry[0]}")
                    break
                why = compare_values(dumped_entry, entry)
                if why:
                    failures.append(f"{path} IFD at {offset} tag {entry['tag']}: {why}")
                if not text_agrees(entry, "bigTiff" in records[0]["header"]):
                    failures.append(f"{path} IFD at {offset} tag {entry['tag']}: text {entry['text']} "
                                    f"disagrees with values {entry['values']}")
                compared += 1
            if len(entries) > len(ours):
                failures.append(f"{path} IFD at {offset}: tiffdump shows {len(entries)} entries, the listing "
                                f"{len(ours)}")
    print(f"tiffdump: {compared} entries of {files} files compared, {subIfds} sub-IFDs among their IFDs")
    if compared == 0:
        failures.append("no entry compared")
    return failures


def files_of(arguments):
    """The files named, a folder's files in name order; a missing one fails."""
    files = []
    for argument in arguments:
        if not os.path.exists(argument):
            sys.exit(f"FAIL: the input {argument} is missing")
        if os.path.isdir(argument):
            files += sorted(os.path.join(argument, name) for name in os.listdir(argument))
        else:
            files.append(argument)
    return files


def main():
    mode = sys.argv[1]
    if mode == "csv":
        failures = check_csv(sys.argv[2], files_of(sys.argv[3:]))
    else:
        failures = check_tiffdump(sys.argv[2], sys.argv[3], sys.argv[4])
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
