#!/usr/bin/env python3
"""Big-endian and BigTIFF files as the peers write them, read by taglens as the peers read them.

  peer_layouts.py TAGLENS TIFFDUMP TIFFCP CONVERT SAMPLES...

Makes, in a temporary folder, a table of files from the project's samples
(the files of the SAMPLES folders): each little-endian sample through
`tiffcp -B` (big-endian), `tiffcp -8` (BigTIFF) and `tiffcp -B -8`; a few
through ImageMagick (`-define tiff:endian=msb`, `TIFF64:`); and files that
tifffile writes (`byteorder='>'`, `bigtiff=True`, strips and tiles). Of
each kind, variants of the first files: cut (the first 60% of the file), a
strip past the end (IFD 1's first StripByteCounts set to the file's
length) and a loop (the last IFD's link to the first). Then:

  - every entry `list --json-lines` gives of a clean file has the tag,
    type, count and values tiffdump shows (the comparison of
    inventory_checks.py) and that tifffile reads, IFD by IFD;
  - `size` gives the width, height and resolution tifffile reads;
  - `check` checks each file (no "not checked", no "failed"): a clean
    file gets no error, a strip past the end `data-runs-past-end`, a loop
    `ifd-loop`, a cut file an error;
  - `map` draws each file.

A peer that is missing (tiffcp, ImageMagick, tifffile) fails the test, as a
sample folder that is missing or empty does.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import inventory_checks  # noqa: E402

try:
    import numpy
    import tifffile
except ImportError as missing:
    sys.exit(f"FAIL: {missing.name} is missing (scripts/bootstrap.sh peers installs python3-tifffile)")

VARIANTS_OF = 4  # the first files of each kind also get the variants
MAGICK_OF = 4  # the first samples also go through ImageMagick
LARGEST_SAMPLE = 1 << 20


def run(*command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def little_endian_classic(path):
    with open(path, "rb") as f:
        return f.read(4) == b"II*\0"


def make_table(folder, tiffcp, convert, samples):
    """The clean files, as {path: kind}."""
    made = {}
    for index, sample in enumerate(samples):
        name = os.path.splitext(os.path.basename(sample))[0]
        for kind, flags in (("tiffcp-B", ["-B"]), ("tiffcp-8", ["-8"]), ("tiffcp-B8", ["-B", "-8"])):
            out = os.path.join(folder, f"{kind}-{name}.tif")
            status, _, _ = run(tiffcp, *flags, sample, out)
            if status == 0 and os.path.getsize(out) > 0:
                made[out] = kind
        if index < MAGICK_OF:
            for kind, target in (("magick-msb", ["-define", "tiff:endian=msb"]), ("magick-tiff64", [])):
                out = os.path.join(folder, f"{kind}-{name}.tif")
                destination = ("TIFF64:" if kind == "magick-tiff64" else "") + out
                status, _, _ = run(convert, sample + "[0]", *target, destination)
                if status == 0 and os.path.exists(out):
                    made[out] = kind
    image = numpy.arange(48 * 40 * 3, dtype=numpy.uint8).reshape(48, 40, 3)
    for kind, form, options in (
            ("tifffile-mm", dict(byteorder=">"), dict(resolution=(300, 300), description="big-endian strips")),
            ("tifffile-mm-tiles", dict(byteorder=">"), dict(tile=(16, 16))),
            ("tifffile-bigtiff", dict(bigtiff=True), dict(resolution=(72, 72), rowsperstrip=8)),
            ("tifffile-mm-bigtiff", dict(byteorder=">", bigtiff=True), {})):
        out = os.path.join(folder, f"{kind}.tif")
        with tifffile.TiffWriter(out, **form) as writer:  # a page and its reduced image
            writer.write(image, photometric="rgb", metadata=None, **options)
            writer.write(image[::2, ::2], photometric="rgb", subfiletype=1, metadata=None)
        made[out] = kind
    return made


def header_of(path):
    """Byte order, BigTIFF, first IFD offset."""
    with open(path, "rb") as f:
        head = f.read(16)
    order = ">" if head[:2] == b"MM" else "<"
    big = struct.unpack(order + "H", head[2:4])[0] == 43
    first = struct.unpack(order + ("Q" if big else "I"), head[8:16] if big else head[4:8])[0]
    return order, big, first


def chain_of(data, order, big, first):
    """The chain's IFD offsets, to a zero link or a repeat."""
    offsets, offset = [], first
    count_format, link_format, entry = ("Q", "Q", 20) if big else ("H", "I", 12)
    while offset and offset not in offsets and offset + struct.calcsize(count_format) <= len(data):
        offsets.append(offset)
        count = struct.unpack_from(order + count_format, data, offset)[0]
        link_at = offset + struct.calcsize(count_format) + entry * count
        if link_at + struct.calcsize(link_format) > len(data):
            break
        offset = struct.unpack_from(order + link_format, data, link_at)[0]
    return offsets


def make_variants(path, folder):
    """{variant path: variant} of one clean file."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    order, big, first = header_of(path)
    base = os.path.join(folder, os.path.splitext(os.path.basename(path))[0])
    variants = {}
    cut = base + "-cut.tif"
    with open(cut, "wb") as f:
        f.write(data[:len(data) * 6 // 10])
    variants[cut] = "cut"

    with tifffile.TiffFile(path) as tiff:
        counts = tiff.pages[0].tags.get(279)
    if counts is not None:
        size = {3: 2, 4: 4, 16: 8}.get(int(counts.dtype))
        if size:
            past = bytearray(data)
            value = struct.pack(order + {2: "H", 4: "I", 8: "Q"}[size], min(len(data), (1 << (8 * size)) - 1))
            past[counts.valueoffset:counts.valueoffset + size] = value
            out = base + "-strip-past-end.tif"
            with open(out, "wb") as f:
                f.write(past)
            variants[out] = "strip past the end"

    chain = chain_of(data, order, big, first)
    if chain:
        last = chain[-1]
        count_format, link_format, entry = ("Q", "Q", 20) if big else ("H", "I", 12)
        count = struct.unpack_from(order + count_format, data, last)[0]
        link_at = last + struct.calcsize(count_format) + entry * count
        loop = bytearray(data)
        struct.pack_into(order + link_format, loop, link_at, first)
        out = base + "-loop.tif"
        with open(out, "wb") as f:
            f.write(loop)
        variants[out] = "loop"
    return variants


def records(taglens, command, paths):
    _, out, _ = run(taglens, *command, "--json-lines", "--no-summary", *paths)
    return {record["file"]: record for record in map(json.loads, out.splitlines())}


def flat(value):
    """tifffile's value as the listing's values: a list of numbers, pairs or strings."""
    if isinstance(value, (bytes, bytearray)):
        return list(value)
    if isinstance(value, str):
        return [value]
    if isinstance(value, tuple):
        if value and all(isinstance(v, int) for v in value):
            return [int(v) for v in value]
        return list(value)
    if isinstance(value, int):
        return [int(value)]
    return None  # a value tifffile decodes its own way (a dict, an array): not compared


def compare_with_tifffile(path, listing):
    with tifffile.TiffFile(path) as tiff:
        return compare_pages(path, list(tiff.pages), listing)


def compare_pages(path, pages, listing):
    failures, compared = [], 0
    if len(pages) != len(listing["ifds"]):
        return [f"{path}: tifffile reads {len(pages)} IFDs, the listing {len(listing['ifds'])}"], 0
    for page, ifd in zip(pages, listing["ifds"]):
        if page.offset != ifd["offset"]:
            failures.append(f"{path}: IFD {ifd['number']} at {ifd['offset']}, tifffile {page.offset}")
        ours = {entry["tag"]: entry for entry in ifd["entries"]}
        for tag in page.tags.values():
            entry = ours.get(tag.code)
            where = f"{path} IFD {ifd['number']} tag {tag.code}"
            if entry is None:
                failures.append(f"{where}: tifffile reads it, the listing has not")
                continue
            if (entry["type"], entry["count"]) != (int(tag.dtype), tag.count):
                failures.append(f"{where}: type {entry['type']} count {entry['count']}, "
                                f"tifffile {int(tag.dtype)} {tag.count}")
            theirs, values = flat(tag.value), entry["values"]
            if theirs is None or not isinstance(values, list) or entry.get("truncated"):
                continue
            if entry["type"] in (5, 10):  # rationals: tifffile gives (n, d) or flat n, d, n, d
                theirs = [list(theirs[i:i + 2]) for i in range(0, len(theirs), 2)]
            if entry["type"] == 2:  # tifffile keeps the first string, stripped; bytes past ASCII its own way
                values = [v.rstrip() for v in values[:1]]
                theirs = [t.rstrip("\0").rstrip() for t in theirs[:1]]
                if not all(v.isascii() for v in values + theirs):
                    continue
            if entry["tag"] == 700 and values and isinstance(values[0], str):  # XMP as its text
                values = list(values[0].encode("utf-8"))
                theirs = theirs[:len(values)]
            if values != theirs:
                failures.append(f"{where}: values {values[:8]}, tifffile {theirs[:8]}")
            compared += 1
    return failures, compared


def compare_size(path, sized):
    """`size` reads the first IFD, as it does by default."""
    with tifffile.TiffFile(path) as tiff:
        first = tiff.pages[0].tags
        width, height = first[256].value, first[257].value
        resolutions = [first[code].value if code in first else None for code in (282, 283)]
    failures = []
    if (sized.get("width"), sized.get("height")) != (width, height):
        failures.append(f"{path}: size {sized.get('width')} x {sized.get('height')}, tifffile {width} x {height}")
    for axis, rational in zip("xy", resolutions):
        if rational is not None and sized.get(axis + "ResolutionRational") != list(rational):
            failures.append(f"{path}: {axis} resolution {sized.get(axis + 'ResolutionRational')}, tifffile {rational}")
    return failures


EXPECTED_FINDING = {"strip past the end": "data-runs-past-end", "loop": "ifd-loop"}


def check_outcomes(taglens, files):
    """files: {path: variant or None}."""
    failures = []
    checked = records(taglens, ["check"], list(files))
    listed = records(taglens, ["list"], list(files))
    for path, variant in files.items():
        record = checked.get(path, {})
        if record.get("verdict") in (None, "failed", "not checked"):
            failures.append(f"{path}: check says {record.get('verdict')} ({record.get('reason')})")
            continue
        codes = [finding["code"] for finding in record.get("findings", [])]
        errors = [f["code"] for f in record.get("findings", []) if f.get("severity") == "error"]
        if variant is None and errors:
            failures.append(f"{path}: check finds errors in a clean file: {errors}")
        if variant in EXPECTED_FINDING and EXPECTED_FINDING[variant] not in codes:
            failures.append(f"{path} ({variant}): check finds {codes}, not {EXPECTED_FINDING[variant]}")
        if variant == "cut" and record.get("verdict") != "errors":
            failures.append(f"{path} (cut): check says {record.get('verdict')}")
        if "error" in listed.get(path, {"error": "not listed"}):
            failures.append(f"{path}: list fails: {listed.get(path, {}).get('error')}")
        status, page, error = run(taglens, "map", path)
        if "<html" not in page:
            failures.append(f"{path}: map draws nothing (exit {status}): {error.strip()}")
    return failures


def main():
    taglens, tiffdump, tiffcp, convert = sys.argv[1:5]
    samples = []
    for folder in sys.argv[5:]:
        found = [p for p in inventory_checks.files_of([folder]) if p.endswith((".tif", ".tiff"))]
        if not found:
            sys.exit(f"FAIL: no samples in {folder}")
        samples += [p for p in found if little_endian_classic(p) and os.path.getsize(p) <= LARGEST_SAMPLE]
    for program in (tiffcp, convert):
        if not shutil.which(program):
            sys.exit(f"FAIL: {program} is missing")
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        clean_folder, variant_folder = os.path.join(scratch, "clean"), os.path.join(scratch, "variants")
        os.makedirs(clean_folder)
        os.makedirs(variant_folder)
        clean = make_table(clean_folder, tiffcp, convert, samples)
        kinds = sorted(set(clean.values()))
        variants = {}
        for kind in kinds:
            for path in sorted(p for p, k in clean.items() if k == kind)[:VARIANTS_OF]:
                variants.update(make_variants(path, variant_folder))
        orders = [header_of(p)[:2] for p in clean]
        print(f"peers: {len(clean)} clean files ({', '.join(kinds)}), {len(variants)} variants; "
              f"{sum(o == '>' for o, _ in orders)} big-endian, {sum(b for _, b in orders)} BigTIFF")
        if not any(o == ">" for o, _ in orders) or not any(b for _, b in orders):
            failures.append("the table holds no big-endian or no BigTIFF file")

        failures += inventory_checks.check_tiffdump(taglens, tiffdump, clean_folder)
        listings = records(taglens, ["list"], sorted(clean))
        sizes = records(taglens, ["size"], sorted(clean))
        compared = 0
        for path in sorted(clean):
            if "error" in listings.get(path, {"error": "none"}):
                failures.append(f"{path}: list fails: {listings.get(path, {}).get('error')}")
                continue
            found, count = compare_with_tifffile(path, listings[path])
            failures += found
            compared += count
            failures += compare_size(path, sizes.get(path, {}))
        print(f"tifffile: {compared} entries compared")
        failures += check_outcomes(taglens, {**{p: None for p in clean}, **variants})
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
