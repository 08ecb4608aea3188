#!/usr/bin/env python3
"""The progress bar as a terminal receives it.

  progress_on_terminal.py TAGLENS SAMPLES

Copies the .tif files of the SAMPLES folder into a temporary tree of
FILE_COUNT files and runs `taglens list -r --jobs 2` over it: once with
stdout and stderr on pipes, for the reference output, then the cases of
CASES side by side, each with its streams on a pseudo-terminal or a pipe:

  - both on one terminal, as a user sees a run: the bar first shows what it
    has ("N files, X files/s, 0:01 so far"), since the walk is still ahead
    of the work then; once the walk has ended ahead of the work it shows
    the tree's total, the share and the time left ("[###.....] N of TOTAL
    files, X files/s, 0:02 left"); each bar starts a line and is erased
    before any other text lands, so the terminal less its bars is the
    reference output byte for byte, and nothing of a bar is left at the end;
  - stdout on a pipe, stderr on the terminal (`taglens list -r . >out`):
    the same bars, and the terminal less its bars is the summary line;
  - stdout on the terminal, stderr on a pipe (`taglens list -r . 2>log`):
    stderr is the summary line and nothing of a bar, though the run went on
    well past the bar's delay.

The bar waits about a second before it draws, and the tool takes a few
thousand small files in a fraction of that. So the test sets the pace by
reading stdout: the tool blocks writing to a stream nobody reads. It reads
slowly until the first bar (that holds the work to a few hundred files
while the walk, a few thousand paths ahead at most, has not ended), faster
until a bar shows the total, then all the rest at once. It waits on what
the terminal shows, never asserts on a time, and bounds each wait
generously.
"""
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tty

# Enough that the walk is still going when the first bar draws: it ends
# when the work is within a few thousand paths of the end.
FILE_COUNT = 4000
BAR_WIDTH = 24
ERASE = b"\r\x1b[K"  # back to the start of the line and erase it
# The pace of the reads of stdout, in bytes a second: about a hundred files
# of `list` a second until the first bar, a thousand or two until the total
# shows, then as fast as they come.
SLOW_PACE = 200_000
MEDIUM_PACE = 4_000_000
# How long a case without a bar reads slowly after the first byte: past the
# bar's delay (about a second), with files still being done.
NO_BAR_SECONDS = 1.2
WAIT_BOUND = 120  # seconds a run may take before the test fails

PROGRESS = rb"taglens: (?:(?P<count>\d+) files, \d+ files/s, \d+:\d\d so far" \
           rb"|\[(?P<bar>[#.]+)\] (?P<done>\d+) of (?P<total>\d+) files, \d+ files/s, \d+:\d\d left)"
ANY_BAR = re.compile(PROGRESS)
TOTAL_BAR = re.compile(rb"taglens: \[[#.]+\] \d+ of \d+ files")
DRAWN_BAR = re.compile(PROGRESS + re.escape(ERASE))  # erased before anything else is written


class Failure(Exception):
    pass


def command(taglens):
    return [taglens, "list", "-r", "--jobs", "2", "."]


def make_tree(folder, samples):
    tifs = sorted(os.path.join(samples, name) for name in os.listdir(samples) if name.endswith(".tif"))
    if not tifs:
        raise Failure(f"no .tif files in {samples}")
    # Folders of a few hundred files, so the walk has directories to enter.
    for number in range(FILE_COUNT):
        sub = os.path.join(folder, f"d{number // 250:02}")
        os.makedirs(sub, exist_ok=True)
        sample = tifs[number % len(tifs)]
        shutil.copyfile(sample, os.path.join(sub, f"{number:05}-{os.path.basename(sample)}"))


class Paced:
    """The pace of the reads of stdout: phases of (done when the terminal's
    bytes so far say so, bytes a second), the last one as fast as they come."""

    def __init__(self, phases):
        self.phases = phases
        self.began = time.monotonic()
        self.taken = 0
        self.looked = 0  # how far the terminal has been searched

    def wait(self, terminal):
        """Seconds until stdout may be read again."""
        while self.phases[0][0] and self.phases[0][0](self, terminal):
            self.phases = self.phases[1:]
            self.began, self.taken, self.looked = time.monotonic(), 0, 0
        self.looked = max(0, len(terminal) - 200)
        rate = self.phases[0][1]
        return 0.0 if rate is None else max(0.0, self.began + self.taken / rate - time.monotonic())


def shows(pattern):
    return lambda pace, terminal: pattern.search(terminal, pace.looked) is not None


def after_first_byte(seconds):
    first = []

    def done(pace, terminal):
        if pace.taken and not first:
            first.append(time.monotonic())
        return bool(first) and time.monotonic() - first[0] >= seconds
    return done


def with_bars():
    return [(shows(ANY_BAR), SLOW_PACE), (shows(TOTAL_BAR), MEDIUM_PACE), (None, None)]


def without_bars():
    return [(after_first_byte(NO_BAR_SECONDS), SLOW_PACE), (None, None)]


def run(taglens, tree, out, err, phases):
    """Runs the tool with stdout and stderr each on "terminal" (one
    pseudo-terminal) or "pipe", reading stdout at the pace of `phases`;
    gives (status, {"terminal", "out", "err"}: bytes)."""
    controller, terminal = os.openpty()
    tty.setraw(terminal)  # no "\r\n" for "\n": the bytes as the tool wrote them
    ends = {}  # stream -> (the tool's end, ours)
    for stream, where in (("out", out), ("err", err)):
        ends[stream] = (terminal, controller) if where == "terminal" else os.pipe()[::-1]
    process = subprocess.Popen(command(taglens), cwd=tree, stdin=subprocess.DEVNULL,
                               stdout=ends["out"][0], stderr=ends["err"][0])
    for theirs, _ in set(ends.values()):
        os.close(theirs)
    received = {"terminal": bytearray(), "out": bytearray(), "err": bytearray()}
    into = {ours: received["terminal" if where == "terminal" else stream]
            for (stream, (_, ours)), where in zip(ends.items(), (out, err))}
    paced, pace = ends["out"][1], Paced(phases)
    open_ends = set(into)
    deadline = time.monotonic() + WAIT_BOUND
    while open_ends:
        if time.monotonic() > deadline:
            process.kill()
            raise Failure(f"{out}/{err}: no end after {WAIT_BOUND} s; the terminal had "
                          f"{len(received['terminal'])} bytes, ending {bytes(received['terminal'][-300:])!r}")
        pause = pace.wait(received["terminal"])
        watched = [end for end in open_ends if end != paced or pause == 0]
        ready, _, _ = select.select(watched, [], [], min(pause, 1.0) if paced in open_ends and pause else 1.0)
        for end in ready:
            try:
                piece = os.read(end, 1 << 16)
            except OSError:  # EIO: the last holder of the terminal's other side has gone
                piece = b""
            if not piece:
                open_ends.discard(end)
                continue
            into[end] += piece
            if end == paced:
                pace.taken += len(piece)
    status = process.wait(timeout=WAIT_BOUND)
    for _, ours in set(ends.values()):
        os.close(ours)
    return status, {stream: bytes(text) for stream, text in received.items()}


def check_bars(terminal, expected):
    """The bars on the terminal, and the terminal less its bars against
    `expected`; gives a line that says what was seen."""
    bars = list(DRAWN_BAR.finditer(terminal))
    for bar in ANY_BAR.finditer(terminal):
        if not terminal.startswith(ERASE, bar.end()):
            raise Failure(f"a bar not erased before what follows: {terminal[bar.start():bar.end() + 80]!r}")
    if not bars:
        raise Failure(f"no progress bar on the terminal; it got {terminal[:300]!r}")
    for bar in bars:
        if bar.start() and not terminal.endswith((b"\n", ERASE), 0, bar.start()):
            raise Failure(f"a bar drawn after part of a line: {terminal[max(0, bar.start() - 80):bar.end()]!r}")
    first = bars[0]
    if first.group("count") is None:
        raise Failure(f"the first bar, drawn while the walk was still going, shows a total: {first.group(0)!r}")
    totals = [bar for bar in bars if bar.group("total") is not None]
    if not totals:
        raise Failure(f"no bar showed the total once the walk had ended: {len(bars)} bars, the last "
                      f"{bars[-1].group(0)!r}")
    # Once known, the total stays; the count never goes back.
    if any(bar.group("count") is not None for bar in bars[bars.index(totals[0]):]):
        raise Failure("a bar without the total after one with it")
    done = [int(bar.group("count") or bar.group("done")) for bar in bars]
    if done != sorted(done):
        raise Failure(f"the files done go back: {done}")
    for bar in totals:
        total, finished = int(bar.group("total")), int(bar.group("done"))
        if total != FILE_COUNT:
            raise Failure(f"the bar's total is not the tree's {FILE_COUNT} files: {bar.group(0)!r}")
        if not 0 < finished < total:
            raise Failure(f"a bar with the total counts {finished} of {total}: {bar.group(0)!r}")
        filled = int(finished / total * BAR_WIDTH)
        if bar.group("bar").decode() != "#" * filled + "." * (BAR_WIDTH - filled):
            raise Failure(f"the bar's share is not {finished} of {total}: {bar.group(0)!r}")
    # Erased where drawn, so what is left is the output as a pipe gets it.
    rest = DRAWN_BAR.sub(b"", terminal)
    if rest != expected:
        at = next((i for i, (a, b) in enumerate(zip(rest, expected)) if a != b), min(len(rest), len(expected)))
        raise Failure(f"the terminal less its bars differs from the output on pipes at byte {at}: "
                      f"{rest[max(0, at - 80):at + 80]!r} against {expected[max(0, at - 80):at + 80]!r}")
    return f"{len(bars)} bars, the first {first.group(0)[:-len(ERASE)].decode()!r}, " \
           f"the first with the total {totals[0].group(0)[:-len(ERASE)].decode()!r}"


def both_on_the_terminal(reference, got):
    return check_bars(got["terminal"], reference.stdout + reference.stderr)


def stdout_on_a_pipe(reference, got):
    if got["out"] != reference.stdout:
        raise Failure("stdout on a pipe differs from the reference run's")
    return check_bars(got["terminal"], reference.stderr)


def stderr_on_a_pipe(reference, got):
    if got["err"] != reference.stderr:
        raise Failure(f"stderr holds more than the summary: {got['err'][:300]!r}")
    if got["terminal"] != reference.stdout:
        raise Failure("stdout on the terminal differs from stdout on a pipe")
    return "no bar"


# (stdout, stderr, the pace of the reads, what the streams must hold)
CASES = [
    ("terminal", "terminal", with_bars, both_on_the_terminal),
    ("pipe", "terminal", with_bars, stdout_on_a_pipe),
    ("terminal", "pipe", without_bars, stderr_on_a_pipe),
]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    taglens, samples = os.path.abspath(sys.argv[1]), sys.argv[2]
    if not os.path.isdir(samples):
        sys.exit(f"FAIL: no samples folder {samples}")
    failures = []
    with tempfile.TemporaryDirectory(prefix="taglens-progress-") as tree:
        try:
            make_tree(tree, samples)
        except Failure as failure:
            sys.exit(f"FAIL: {failure}")
        reference = subprocess.run(command(taglens), cwd=tree, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        summary = f"taglens: {FILE_COUNT} files: {FILE_COUNT} done, 0 failed\n".encode()
        if reference.returncode != 0 or reference.stderr != summary:
            sys.exit(f"FAIL: the run on pipes: status {reference.returncode}, stderr {reference.stderr[:300]!r}")

        def case(out, err, phases, check):
            name = f"stdout on {out}, stderr on {err}"
            try:
                status, got = run(taglens, tree, out, err, phases())
                if status != 0:
                    raise Failure(f"status {status}")
                print(f"{name}: {check(reference, got)}")
            except Failure as failure:
                failures.append(f"{name}: {failure}")

        # Side by side: each waits on its own terminal, mostly reading slowly.
        threads = [threading.Thread(target=case, args=arguments) for arguments in CASES]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        sys.exit(1)
    print(f"ok: {FILE_COUNT} files")


if __name__ == "__main__":
    main()
