#!/usr/bin/python3
"""The pages of `taglens map` in a real browser.

For each fixture below (its bytes, the regions the bar must show in order,
the findings, the links back): the page parses strictly as HTML and refers
to nothing outside itself, headless Chromium loads it without a console
message, and the DOM it builds has the regions, findings, hatching and
links expected. A screenshot of each goes to the output folder for a person
to look at. Every page made from the real samples parses and its links all
land.

Run: map_browser_test.py TOOL SAMPLES_DIR OUTPUT_DIR
"""
import base64
import concurrent.futures
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading

import html5lib

# TIFF numbers, stated here apart from the code under test.
BYTE, ASCII, SHORT, LONG, RATIONAL = 1, 2, 3, 4, 5
WIDTH, LENGTH, BITS, COMPRESSION, PHOTOMETRIC = 256, 257, 258, 259, 262
DESCRIPTION, MAKE, MODEL, STRIP_OFFSETS, ROWS, STRIP_COUNTS = 270, 271, 272, 273, 278, 279
SOFTWARE, ARTIST, HOST_COMPUTER = 305, 315, 316
X_RES, Y_RES, RES_UNIT = 282, 283, 296

SVG = "{http://www.w3.org/2000/svg}"


# --- the bytes -------------------------------------------------------------

def header(first_ifd):
    return b"II*\x00" + struct.pack("<I", first_ifd)


def entry(tag, type_, count, value):
    return struct.pack("<HHII", tag, type_, count, value)


def ifd(entries, link=0):
    return struct.pack("<H", len(entries)) + b"".join(entries) + struct.pack("<I", link)


def ifd_size(entry_count):
    return 2 + 12 * entry_count + 4


def image_entries(strip_offsets, strip_counts, resolution_at, rows=4, extra=()):
    """A 4 x 4 grey image: strips as given (a value or the offset of an array)."""
    offsets, counts = strip_offsets, strip_counts
    return sorted([
        entry(WIDTH, SHORT, 1, 4), entry(LENGTH, SHORT, 1, 4), entry(BITS, SHORT, 1, 8),
        entry(COMPRESSION, SHORT, 1, 1), entry(PHOTOMETRIC, SHORT, 1, 1),
        entry(STRIP_OFFSETS, LONG, offsets[0], offsets[1]), entry(ROWS, SHORT, 1, rows),
        entry(STRIP_COUNTS, LONG, counts[0], counts[1]),
        entry(X_RES, RATIONAL, 1, resolution_at), entry(Y_RES, RATIONAL, 1, resolution_at + 8),
        entry(RES_UNIT, SHORT, 1, 2), *extra], key=lambda e: struct.unpack("<H", e[:2])[0])


RESOLUTIONS = struct.pack("<IIII", 72, 1, 72, 1)
STRIP = bytes(range(16))

# One IFD of 11 entries at 8 (8 to 145), its resolutions at 146, a strip at 162.
ONE_IFD_END = 8 + ifd_size(11)  # 146


def clean_single_strip():
    return header(8) + ifd(image_entries((1, 162), (1, 16), ONE_IFD_END)) + RESOLUTIONS + STRIP


def strip_past_end():
    # The strip at 162 claims 900 bytes; the file ends at 178.
    return header(8) + ifd(image_entries((1, 162), (1, 900), ONE_IFD_END)) + RESOLUTIONS + STRIP


def loop():
    # IFD 1 at 8 links to IFD 2 at 162, whose link leads back to 8.
    second = 162
    first = ifd(image_entries((1, 300), (1, 16), ONE_IFD_END), link=second)
    back = ifd(image_entries((1, 316), (1, 16), ONE_IFD_END), link=8)
    assert len(header(8) + first + RESOLUTIONS) == second
    return header(8) + first + RESOLUTIONS + back + STRIP + STRIP


def overlapping_strips():
    # Two strips of 2 rows (8 bytes each): offsets [178, 182] at 162, byte
    # counts [8, 8] at 170, so the strips share the bytes 182 to 185; the
    # file ends with the second.
    entries = image_entries((2, 162), (2, 170), ONE_IFD_END, rows=2)
    arrays = struct.pack("<II", 178, 182) + struct.pack("<II", 8, 8)
    return header(8) + ifd(entries) + RESOLUTIONS + arrays + STRIP[:12]


def value_past_end():
    # ImageDescription claims 40 bytes at 190; the file ends at 202.
    end = 8 + ifd_size(12)
    entries = image_entries((1, end + 16), (1, 16), end,
                            extra=[entry(DESCRIPTION, ASCII, 40, end + 32)])
    return header(8) + ifd(entries) + RESOLUTIONS + STRIP + b"A tale cut "


ZURICH = "Zürich, Straße 😀".encode()  # two-, three- and four-byte characters


def utf8_text():
    # ImageDescription in UTF-8 after the resolutions; the strip after it.
    end = 8 + ifd_size(12)
    text = ZURICH + b"\0"
    entries = image_entries((1, end + 16 + len(text)), (1, 16), end,
                            extra=[entry(DESCRIPTION, ASCII, len(text), end + 16)])
    return header(8) + ifd(entries) + RESOLUTIONS + text + STRIP


def findings_close_together():
    # Five ASCII values of 5 bytes, each at an odd offset and without its
    # NUL, 40 bytes apart after the resolutions: ten findings within 200
    # bytes, then a strip of 8,000 bytes (more than its 4 rows need: one
    # more warning), so that on the bar they lie within
    # a few units of one another, and in the zoom of the first 4 KiB a mark
    # and its number are wider than the room to the next.
    tags = [MAKE, MODEL, SOFTWARE, ARTIST, HOST_COMPUTER]
    end = 8 + ifd_size(11 + len(tags))
    values_at = end + 16 + 1
    texts = b"".join((b"abcd" + bytes([ord("a") + i])).ljust(40, b"-") for i in range(len(tags)))
    strip_at = values_at + len(texts) + 1
    extra = [entry(tag, ASCII, 5, values_at + 40 * i) for i, tag in enumerate(tags)]
    entries = image_entries((1, strip_at), (1, 8000), end, extra=extra)
    return header(8) + ifd(entries) + RESOLUTIONS + b"\0" + texts + b"\0" + bytes(8000)


PAGES = 10_000


def many_pages():
    # Each page: its IFD and then its strip; every IFD shares the one pair
    # of resolutions right after the header.
    out = bytearray(header(24) + RESOLUTIONS)
    page = ifd_size(11) + len(STRIP)
    for n in range(PAGES):
        at = len(out)
        link = 0 if n == PAGES - 1 else at + page
        out += ifd(image_entries((1, at + ifd_size(11)), (1, 16), 8), link=link) + STRIP
    return bytes(out)


# --- what each page must show ----------------------------------------------
# regions: (kind, offset, length in the file, bytes past the end) in order.
# findings: the codes in order; fixable: which of them say what fix changes.
FIXTURES = [
    dict(name="clean-single-strip", bytes=clean_single_strip, verdict="well-formed",
         regions=[("header", 0, 8, 0), ("ifd", 8, 138, 0), ("value", 146, 8, 0), ("value", 154, 8, 0),
                  ("image-data", 162, 16, 0)],
         findings=[], fixable=[], back_links=[], overlaps=0),
    dict(name="strip-past-end", bytes=strip_past_end, verdict="1 error, 0 warnings",
         regions=[("header", 0, 8, 0), ("ifd", 8, 138, 0), ("value", 146, 8, 0), ("value", 154, 8, 0),
                  ("image-data", 162, 16, 884)],
         findings=["data-runs-past-end"], fixable=["from 900 to 16"], back_links=[], overlaps=0),
    dict(name="loop", bytes=loop, verdict="1 error, 0 warnings",
         regions=[("header", 0, 8, 0), ("ifd", 8, 138, 0), ("value", 146, 8, 0), ("value", 154, 8, 0),
                  ("ifd", 162, 138, 0), ("image-data", 300, 16, 0), ("image-data", 316, 16, 0)],
         findings=["ifd-loop"], fixable=[], back_links=[("IFD 2", "IFD 1")], overlaps=0),
    dict(name="overlapping-strips", bytes=overlapping_strips, verdict="1 error, 0 warnings",
         regions=[("header", 0, 8, 0), ("ifd", 8, 138, 0), ("value", 146, 8, 0), ("value", 154, 8, 0),
                  ("value", 162, 8, 0), ("value", 170, 8, 0), ("image-data", 178, 8, 0),
                  ("image-data", 182, 8, 0)],
         findings=["data-overlap"], fixable=[], back_links=[], overlaps=1),
    dict(name="value-past-end", bytes=value_past_end, verdict="1 error, 0 warnings",
         regions=[("header", 0, 8, 0), ("ifd", 8, 150, 0), ("value", 158, 8, 0), ("value", 166, 8, 0),
                  ("image-data", 174, 16, 0), ("value", 190, 11, 29)],
         findings=["value-past-end"], fixable=[], back_links=[], overlaps=0),
    dict(name="utf-8-text", bytes=utf8_text, verdict="well-formed",
         regions=[("header", 0, 8, 0), ("ifd", 8, 150, 0), ("value", 158, 8, 0), ("value", 166, 8, 0),
                  ("value", 174, len(ZURICH) + 1, 0), ("image-data", 174 + len(ZURICH) + 1, 16, 0)],
         findings=[], fixable=[], back_links=[], overlaps=0, text=ZURICH.decode()),
    # The regions and the order of the findings are the check's; what this
    # page shows is that their marks, close together, never overlap.
    # The ten findings of the values, and data-long for the strip.
    dict(name="findings-close-together", bytes=findings_close_together, verdict="0 errors, 11 warnings",
         regions=None, findings=None, fixable=[], back_links=[], overlaps=0, marks=11),
]


# --- reading a page ---------------------------------------------------------

def local(tag):
    return tag.rsplit("}", 1)[-1] if isinstance(tag, str) else ""


def classes(element):
    return element.get("class", "").split()


def elements(root, name=None, cls=None):
    for element in root.iter():
        if name and local(element.tag) != name:
            continue
        if cls and cls not in classes(element):
            continue
        yield element


def by_id(root, ident):
    return next((e for e in root.iter() if e.get("id") == ident), None)


def text_of(element):
    return "".join(element.itertext())


def references(page):
    """Every href and src, and every url() of the CSS and the SVG fills."""
    found = re.findall(r'\s(?:href|src|xlink:href|action|poster|srcset)\s*=\s*"([^"]*)"', page)
    found += re.findall(r"url\(([^)]*)\)", page)
    found += re.findall(r"@import\s+([^;]+)", page)
    return found


def check_self_contained(page, failures, name):
    try:
        html5lib.HTMLParser(strict=True).parse(page)
    except html5lib.html5parser.ParseError as error:
        failures.append(f"{name}: not well-formed HTML: {error}")
    outside = [r for r in references(page) if not r.startswith("#")]
    if outside:
        failures.append(f"{name}: refers outside the page: {outside[:5]}")


def check_links(root, failures, name):
    ids = {e.get("id") for e in root.iter() if e.get("id")}
    broken = [e.get("href") for e in elements(root, "a") if e.get("href", "#")[1:] not in ids]
    if broken:
        failures.append(f"{name}: {len(broken)} links lead nowhere, e.g. {broken[:5]}")


# --- the browser ------------------------------------------------------------

DUMPED_DOM = ("(document.doctype ? new XMLSerializer().serializeToString(document.doctype) + '\\n' : '')"
              " + document.documentElement.outerHTML")


class Browser:
    """One headless Chromium for every page, driven over its DevTools pipe
    (the browser reads commands on fd 3 and answers on fd 4, each message
    JSON ended by a NUL): a start of the browser for each page was most of
    the test's work. Each page loads in a tab of its own, one at a time."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="taglens-chromium-")
        command = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", f"--user-data-dir={self.profile}",
                   "--hide-scrollbars", "--remote-debugging-pipe"]
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        # The pipes as fds 3 and 4, through the shell's redirections.
        self.process = subprocess.Popen(
            ["sh", "-c", 'exec "$@" 3<&0 4>&1 0</dev/null 1>/dev/null 2>/dev/null', "sh"] + command,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.lock = threading.Lock()
        self.last_id = 0
        self.unread = b""
        self.events = []

    def close(self):
        self.process.kill()
        self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def receive(self):
        while b"\0" not in self.unread:
            chunk = os.read(self.process.stdout.fileno(), 1 << 16)
            if not chunk:
                raise RuntimeError("chromium closed its DevTools pipe")
            self.unread += chunk
        message, self.unread = self.unread.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=None):
        """The result of `method`; the events that come before it are kept."""
        self.last_id += 1
        message = {"id": self.last_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.process.stdin.write(json.dumps(message).encode() + b"\0")
        self.process.stdin.flush()
        while True:
            reply = self.receive()
            if reply.get("id") != self.last_id:
                self.events.append(reply)
            elif "error" in reply:
                raise RuntimeError(f"{method}: {reply['error']}")
            else:
                return reply.get("result", {})

    def load(self, page_path, picture):
        """The DOM the page builds once loaded, and its console messages
        and uncaught errors; a screenshot of it to `picture`."""
        with self.lock:
            self.events = []
            target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
            session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
            for domain in ("Page", "Runtime"):
                self.send(domain + ".enable", session=session)
            self.send("Emulation.setDeviceMetricsOverride",
                      {"width": 1280, "height": 1400, "deviceScaleFactor": 1, "mobile": False}, session)
            self.send("Page.navigate", {"url": "file://" + os.path.abspath(page_path)}, session)
            loaded = lambda event: event.get("sessionId") == session and event.get("method") == "Page.loadEventFired"
            while not any(loaded(event) for event in self.events):
                self.events.append(self.receive())
            # The page as the browser built it, as --dump-dom prints it.
            dom = self.send("Runtime.evaluate", {"expression": DUMPED_DOM, "returnByValue": True},
                            session)["result"].get("value", "")
            shot = self.send("Page.captureScreenshot", {"format": "png"}, session)["data"]
            with open(picture, "wb") as f:
                f.write(base64.b64decode(shot))
            self.send("Target.closeTarget", {"targetId": target})
            console = [event for event in self.events if event.get("sessionId") == session and
                       event.get("method") in ("Runtime.consoleAPICalled", "Runtime.exceptionThrown")]
            return dom, console


def check_fixture(fixture, tool, out_dir, failures, browser):
    name = fixture["name"]
    tiff_path = os.path.join(out_dir, name + ".tif")
    page_path = os.path.join(out_dir, name + ".html")
    with open(tiff_path, "wb") as f:
        f.write(fixture["bytes"]())
    made = subprocess.run([tool, "map", name + ".tif", "-o", name + ".html"], cwd=out_dir,
                          capture_output=True, text=True)
    if made.returncode != 0:
        failures.append(f"{name}: taglens map exited {made.returncode}: {made.stderr}")
        return
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    check_self_contained(page, failures, name)

    dom, console = browser.load(page_path, os.path.join(out_dir, name + ".png"))
    if not dom.strip():
        failures.append(f"{name}: chromium could not load the page")
        return
    if console:
        failures.append(f"{name}: console messages: {console[:5]}")
    root = html5lib.parse(dom, namespaceHTMLElements=False)
    check_links(root, failures, name)
    expect_dom(fixture, root, failures)
    return page


def expect_dom(fixture, root, failures):
    name = fixture["name"]
    bar = by_id(root, "bar")
    if bar is None:
        failures.append(f"{name}: no bar")
        return
    regions = [(r.get("data-kind"), int(r.get("data-offset")), int(r.get("data-length")),
                int(r.get("data-past-end"))) for r in elements(bar, "rect", "region")]
    drawn = [r for r in regions if r[0] != "unreferenced"]
    if fixture["regions"] is not None and drawn != fixture["regions"]:
        failures.append(f"{name}: regions {drawn}, expected {fixture['regions']}")
    if fixture["regions"] is not None and any(r[0] == "unreferenced" for r in regions):
        failures.append(f"{name}: unreferenced bytes where every byte is claimed: {regions}")
    # The hatching: one per region with bytes past the end, each on its region.
    hatched = [h.get("data-of") for h in elements(bar, "rect", "past-end-hatch")]
    wanted = [f"r-{i}" for i, r in enumerate(regions) if r[3] > 0]
    if hatched != wanted:
        failures.append(f"{name}: hatching on {hatched}, expected on {wanted}")
    end_of_file = list(elements(bar, "line", "end-of-file"))
    if len(end_of_file) != 1:
        failures.append(f"{name}: {len(end_of_file)} end-of-file lines")
    elif hatched and not all(float(h.get("x")) >= float(end_of_file[0].get("x1")) - 0.01
                             for h in elements(bar, "rect", "past-end-hatch")):
        failures.append(f"{name}: hatching before the end of the file")

    verdict = by_id(root, "verdict")
    if verdict is None or text_of(verdict) != fixture["verdict"]:
        failures.append(f"{name}: verdict {verdict is not None and text_of(verdict)!r}, expected {fixture['verdict']!r}")
    items = list(elements(root, "li", "finding"))
    codes = [i.get("data-code") for i in items]
    if fixture["findings"] is not None and codes != fixture["findings"]:
        failures.append(f"{name}: findings {codes}, expected {fixture['findings']}")
    for n, item in enumerate(items, 1):
        mark = by_id(bar, f"f-{n}")
        if mark is None or mark.get("data-code") != item.get("data-code"):
            failures.append(f"{name}: finding {n} has no mark of its code on the bar")
    repairs = [text_of(r) for r in elements(root, "p", "repair")]
    if len(repairs) != len(fixture["fixable"]) or not all(w in r for w, r in zip(fixture["fixable"], repairs)):
        failures.append(f"{name}: repair texts {repairs}, expected ones saying {fixture['fixable']}")

    overlaps = list(elements(bar, "rect", "overlap"))
    if len(overlaps) != fixture["overlaps"]:
        failures.append(f"{name}: {len(overlaps)} overlaps drawn, expected {fixture['overlaps']}")
    if fixture["overlaps"] and len(list(elements(bar, "rect", "overlapped"))) < 2:
        failures.append(f"{name}: the overlapping regions are not marked")
    # No label without what it names: "overlaps" only over an overlap lane.
    lane_labels = [t for t in elements(bar, "text") if text_of(t) == "overlaps"]
    if len(lane_labels) != (1 if fixture["overlaps"] else 0):
        failures.append(f"{name}: {len(lane_labels)} 'overlaps' labels over {fixture['overlaps']} overlaps")
    check_marks(fixture, root, failures)
    if "text" in fixture:
        page_text = text_of(root)
        if fixture["text"] not in page_text or "Ã" in page_text:
            failures.append(f"{name}: the page does not show {fixture['text']!r} as it is")
    links = [(p.get("data-from"), p.get("data-to")) for p in elements(root, "path", "back-link")]
    if links != fixture["back_links"]:
        failures.append(f"{name}: links back {links}, expected {fixture['back_links']}")
    labels = [text_of(t) for t in elements(root, "text", "back-link-label")]
    if len(labels) != len(links) or not all("loop" in t for t in labels):
        failures.append(f"{name}: links back not labelled as loops: {labels}")

    # Every entry of the first IFD links to a region, which links back to
    # an entry of that IFD or to its table.
    for row in elements(by_id(root, "ifd-0"), "tr"):
        if not row.get("id"):
            continue
        link = next(elements(row, "a"), None)
        if link is None:
            failures.append(f"{name}: entry {row.get('id')} has no link to the bar")
            continue
        region = by_id(bar, link.get("href")[1:])
        back = region is not None and next((a for a in elements(bar, "a") if region in list(a)), None)
        if not back or not re.fullmatch(r"#(e-0-\d+|ifd-0)", back.get("href")):
            failures.append(f"{name}: region {link.get('href')} of entry {row.get('id')} does not link back")


LABEL_CHARACTER_WIDTH = 6.2  # as the page draws a mark's number


def mark_boxes(svg):
    """Each mark with its number after it, as (code, offset, x0, y0, x1, y1)."""
    boxes = []
    for link in elements(svg, "a"):
        rect = next(elements(link, "rect", "mark"), None)
        label = next(elements(link, "text", "mark-number"), None)
        if rect is None or label is None:
            continue
        x, y, width = float(rect.get("x")), float(rect.get("y")), float(rect.get("width"))
        right = max(x + width, float(label.get("x")) + LABEL_CHARACTER_WIDTH * len(text_of(label)))
        boxes.append((rect.get("data-code"), int(rect.get("data-offset")), x, y, right,
                      y + float(rect.get("height"))))
    return boxes


def check_marks(fixture, root, failures):
    """No two marks (and their numbers) overlap, on the bar or in a zoom,
    and each zoom marks every finding that lies in it."""
    name = fixture["name"]
    svgs = [by_id(root, "bar")] + [s for s in elements(root, "svg", "zoom")]
    for svg in svgs:
        boxes = mark_boxes(svg)
        for i, a in enumerate(boxes):
            for b in boxes[i + 1:]:
                if a[2] < b[4] - 0.01 and b[2] < a[4] - 0.01 and a[3] < b[5] - 0.01 and b[3] < a[5] - 0.01:
                    failures.append(f"{name}: in {svg.get('id')} the marks of {a[0]} and {b[0]} overlap")
    if "marks" in fixture and len(mark_boxes(svgs[0])) != fixture["marks"]:
        failures.append(f"{name}: {len(mark_boxes(svgs[0]))} marks on the bar, expected {fixture['marks']}")
    first_zoom = by_id(root, "zoom-1")
    if first_zoom is not None:
        in_zoom = sorted(box[0] for box in mark_boxes(svgs[0]) if box[1] < 4096)
        marked = sorted(box[0] for box in mark_boxes(first_zoom))
        if in_zoom and marked != in_zoom:
            failures.append(f"{name}: the zoom of the first 4 KiB marks {marked}, expected {in_zoom}")
    elif "marks" in fixture:
        failures.append(f"{name}: no zoom of the first 4 KiB")


def check_many_pages(tool, out_dir, failures, browser):
    name = "many-pages"
    with open(os.path.join(out_dir, name + ".tif"), "wb") as f:
        f.write(many_pages())
    made = subprocess.run([tool, "map", name + ".tif", "-o", name + ".html"], cwd=out_dir,
                          capture_output=True, text=True)
    if made.returncode != 0:
        failures.append(f"{name}: taglens map exited {made.returncode}: {made.stderr}")
        return
    page_path = os.path.join(out_dir, name + ".html")
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    if len(page.encode()) > 5_000_000:
        failures.append(f"{name}: the page is {len(page.encode()):,} bytes, more than 5 MB")
    check_self_contained(page, failures, name)
    dom, console = browser.load(page_path, os.path.join(out_dir, name + ".png"))
    if console:
        failures.append(f"{name}: console messages: {console[:5]}")
    root = html5lib.parse(dom, namespaceHTMLElements=False)
    check_links(root, failures, name)
    bar = by_id(root, "bar")
    regions = list(elements(bar, "rect", "region"))
    counted = sum(int(r.get("data-count")) for r in regions)
    # The header, 10,000 IFDs and strips, and the pair of resolutions
    # every IFD shares (each entry's value a region of its own).
    if counted != 1 + 4 * PAGES:
        failures.append(f"{name}: the bar counts {counted} regions, expected {1 + 4 * PAGES}")
    if not 100 <= len(regions) <= 1001:
        failures.append(f"{name}: {len(regions)} segments drawn, expected runs of them (100 to 1,001)")
    tables = [d for d in elements(root, "details") if (d.get("id") or "").startswith("ifd-")]
    boxes = [b for b in elements(root, "rect", "box") if b.get("id")]
    if len(tables) != 200 or len(boxes) != 110 or len(list(elements(root, "rect", "left-out"))) != 1:
        failures.append(f"{name}: {len(tables)} tables and {len(boxes)} boxes, expected 200 and 100 + 10 and one "
                        f"box for the IFDs left out")


def check_samples(tool, samples, out_dir, failures):
    names = sorted(n for n in os.listdir(samples) if n.lower().endswith((".tif", ".tiff")))
    if not names:
        failures.append(f"no samples in {samples}")
    for sample in names:
        made = subprocess.run([tool, "map", os.path.join(samples, sample)], capture_output=True)
        if made.returncode != 0:
            # A file that cannot be checked gets no page, and says why.
            if not made.stderr or made.stdout:
                failures.append(f"{sample}: exit {made.returncode} without a reason, or with a page")
            continue
        page = made.stdout.decode("utf-8")
        check_self_contained(page, failures, sample)
        check_links(html5lib.parse(page, namespaceHTMLElements=False), failures, sample)


def main():
    tool, samples, out_dir = sys.argv[1:4]
    if not os.path.isdir(samples):
        print(f"the samples folder {samples} is missing")
        return 1
    if shutil.which("chromium") is None:
        print("chromium is not installed: scripts/bootstrap.sh installs it")
        return 1
    tool = os.path.abspath(tool)
    os.makedirs(out_dir, exist_ok=True)
    failures = []
    browser = Browser()
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            jobs = [pool.submit(check_fixture, f, tool, out_dir, failures, browser) for f in FIXTURES]
            jobs.append(pool.submit(check_many_pages, tool, out_dir, failures, browser))
            jobs.append(pool.submit(check_samples, tool, samples, out_dir, failures))
            for job in jobs:
                job.result()
    finally:
        browser.close()
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(FIXTURES) + 1} fixtures in the browser, screenshots in {out_dir}: "
          f"{'ok' if not failures else str(len(failures)) + ' failures'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
