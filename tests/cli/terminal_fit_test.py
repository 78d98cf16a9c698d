#!/usr/bin/python3
"""The terminal display's picture fits the terminal it is shown in: the chart runs
interactively in a pseudo-terminal that answers the start-up queries as a terminal of
a given size and graphics limit would, and the sixel pictures sent are decoded.

Usage: terminal_fit_test.py <zembra binary> <source dir>

- 80 x 24 characters of 484 x 316 pixels (xterm's answer, its border counted): the
  picture made smaller to the whole cells' 480 x 232, in greys.
- 1560 x 960 pixels with xterm's default limit of 1000 x 1000: full size, not enlarged
  past the limit; 2000 x 2000 allowed: twice the size; a roomy terminal: full size.
- The pixel area from the system (TIOCGWINSZ) without the answer; a resize shown again
  at the new size (the characters keep their size where the system gives no pixels).
- A hostile terminal (65535 x 65535 everywhere): the picture is bounded by 4096 x 4096
  and the run stays small.
Exits 77 (skipped) when libsixel is not installed, as the pictures are then text.
"""

import ctypes.util
import fcntl
import os
import re
import resource
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

from xvfb_support import CHART, check, failures

ZEMBRA = os.path.abspath(sys.argv[1])
WORK = tempfile.mkdtemp(prefix="zembra-fit-")


def decode_sixel(data):
    """(width, height, greys): the painted size and the set of grey percentages used."""
    body = data[data.index(b"q") + 1:]
    greys, colour = {}, 0
    used = set()
    x = width = band = height = 0
    i = 0
    while i < len(body):
        c = body[i:i + 1]
        if c == b"#":
            m = re.match(rb"#(\d+)(;2;(\d+);(\d+);(\d+))?", body[i:])
            colour = int(m.group(1))
            if m.group(2):
                greys[colour] = int(m.group(3))
            i += m.end()
            continue
        if c == b'"':
            m = re.match(rb'"[\d;]*', body[i:])
            i += m.end()
            continue
        count = 1
        if c == b"!":
            m = re.match(rb"!(\d+)", body[i:])
            count = int(m.group(1))
            i += m.end()
            c = body[i:i + 1]
        if c == b"$":
            x = 0
        elif c == b"-":
            x = 0
            band += 1
        elif b"?" <= c <= b"~":
            bits = c[0] - 0x3F
            if bits:
                top = max(b for b in range(6) if bits & (1 << b))
                height = max(height, band * 6 + top + 1)
                used.add(greys.get(colour, 0))
            x += count
            width = max(width, x)
        i += 1
    return width, height, used


class Terminal:
    """zembra in a pseudo-terminal of `columns` x `rows` characters (`pixels` in the
    system's record), answering the queries with `answer_pixels` and `limit`."""

    def __init__(self, columns, rows, pixels=(0, 0), answer_pixels=None, limit=None):
        self.master, slave = os.openpty()
        self.set_size(columns, rows, pixels, slave)
        self.answers = b""
        if answer_pixels:
            self.answers += b"\x1b[4;%d;%dt" % (answer_pixels[1], answer_pixels[0])
        if limit:
            self.answers += b"\x1b[?2;0;%d;%dS" % limit
        self.answers += b"\x1b[?63;1;4c"
        self.answered = False
        self.out = b""
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "ZEMBRA_TERMINAL", "TMUX")}
        env.update(FG_DISPLAY="TERM", LANG="C.UTF-8")

        def controlling_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(
            [ZEMBRA, "chart.txt"], cwd=WORK, env=env,
            stdin=slave, stdout=slave, stderr=subprocess.PIPE, start_new_session=True,
            preexec_fn=controlling_terminal)
        os.close(slave)

    def set_size(self, columns, rows, pixels, fd=None):
        fcntl.ioctl(self.master if fd is None else fd, termios.TIOCSWINSZ,
                    struct.pack("HHHH", rows, columns, pixels[0], pixels[1]))

    def pump(self, seconds=0.2):
        deadline = time.time() + seconds
        while True:
            left = deadline - time.time()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                return
            try:
                data = os.read(self.master, 1 << 16)
            except OSError:
                return
            if not data:
                return
            self.out += data
            if not self.answered and b"\x1b[c" in self.out:
                self.answered = True
                os.write(self.master, self.answers)

    def pictures(self):
        return re.findall(rb"\x1bP[^\x1b]*q[^\x1b]*\x1b\\", self.out)

    def wait_for_pictures(self, count, seconds=20):
        deadline = time.time() + seconds
        while len(self.pictures()) < count and time.time() < deadline:
            self.pump(0.3)
        return self.pictures()

    def quit(self):
        os.write(self.master, b"q")
        try:
            status = self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = None
        self.pump(0.2)
        os.close(self.master)
        self.process.stderr.read()
        # The largest of the runs waited for so far, in kB.
        return status, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss


def expect_picture(name, terminal_args, size, greys):
    t = Terminal(*terminal_args)
    try:
        pictures = t.wait_for_pictures(1)
        if check(pictures, "%s: no sixel picture was sent" % name):
            w, h, used = decode_sixel(pictures[-1])
            # Sixel bands are six rows high: a few rows past the picture may be painted
            # with the background.
            check(w == size[0] and size[1] <= h < size[1] + 6,
                  "%s: picture of %d x %d, not %d x %d" % (name, w, h, size[0], size[1]))
            check((len(used) > 2) == greys,
                  "%s: %d greys used (%s expected)" % (name, len(used),
                                                      "more than 2" if greys else "2"))
        return t
    except Exception:
        t.process.kill()
        raise


def test_sizes():
    cases = [
        # name, (columns, rows, system pixels, answered pixels, limit), size, greys
        ("80x24 xterm", (80, 24, (0, 0), (484, 316), (1000, 1000)), (480, 232), True),
        ("1560x960 limit 1000", (260, 73, (0, 0), (1560, 960), (1000, 1000)), (720, 348), False),
        ("1560x960 limit 2000", (260, 73, (0, 0), (1560, 960), (2000, 2000)), (1440, 696), False),
        ("roomy, no limit", (200, 60, (0, 0), (1200, 900), None), (720, 348), False),
        ("system pixels", (80, 24, (484, 316), None, None), (480, 232), True),
        ("limit only", (80, 24, (0, 0), None, (600, 600)), (600, 290), True),
    ]
    for name, args, size, greys in cases:
        t = expect_picture(name, args, size, greys)
        status, _ = t.quit()
        check(status == 0, "%s: Q ended the run with status %s" % (name, status))


def test_resize_shows_the_picture_again_at_the_new_size():
    t = expect_picture("before resize", (80, 24, (0, 0), (480, 312), None), (480, 232), True)
    # 260 x 73 characters of the same 6 x 13 pixels: 1560 x 949, twice the size.
    t.set_size(260, 73, (0, 0))
    pictures = t.wait_for_pictures(2)
    if check(len(pictures) >= 2, "no picture after the resize"):
        w, h, _ = decode_sixel(pictures[-1])
        check((w, h - h % 6) == (1440, 696 - 696 % 6),
              "after the resize: picture of %d x %d, not 1440 x 696" % (w, h))
    # Pixels from the system: 484 x 316, so 480 x 232 again.
    t.set_size(80, 24, (484, 316))
    pictures = t.wait_for_pictures(3)
    if check(len(pictures) >= 3, "no picture after the second resize"):
        w, h, _ = decode_sixel(pictures[-1])
        check(w == 480 and 232 <= h < 238, "after the second resize: %d x %d" % (w, h))
    status, _ = t.quit()
    check(status == 0, "resize: Q ended the run with status %s" % status)


def test_hostile_sizes_are_bounded():
    t = expect_picture("hostile", (65535, 65535, (65535, 65535), (65535, 65535), (65535, 65535)),
                       (3600, 1740), False)
    status, rss = t.quit()
    check(status == 0, "hostile: Q ended the run with status %s" % status)
    check(rss is not None and rss < 200 * 1024, "hostile: the run took %s kB" % rss)


def main():
    if not ctypes.util.find_library("sixel"):
        print("SKIP: libsixel is not installed; the terminal shows text")
        return 77
    with open(os.path.join(WORK, "chart.txt"), "w") as f:
        f.write(CHART)
    test_sizes()
    test_resize_shows_the_picture_again_at_the_new_size()
    test_hostile_sizes_are_bounded()
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("terminal fit tests passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
