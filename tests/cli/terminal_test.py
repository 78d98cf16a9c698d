#!/usr/bin/python3
"""End-to-end checks of the terminal display in real terminals.

Usage: terminal_test.py <zembra binary> <source dir> [text | sixel]

- xterm in VT340 mode (sixel graphics) on a private Xvfb: an interactive run with no
  window system shows the chart pixel for pixel as the batch run draws it, with and
  without the command bar; Q ends it with status 0 and the terminal as it was.
- xterm -ti vt340 at its default size (80 x 24 characters, a 1000 x 1000 graphics
  limit): the picture made smaller to the window's width, all of it on the screen.
- tmux (a terminal without pictures): the chart in braille with the menus as text;
  keys typed through a sub-menu and a prompt; every way out (Q, Ctrl-C, SIGTERM,
  SIGHUP, a fatal error) leaves the alternate screen with the cursor shown; at 200 x 60
  the picture takes 2 x 2 characters a cell, at 100 x 30 one, at 60 x 20 a notice asks
  for a larger terminal (and the chart comes back when it grows), every menu word
  whole; ./run.sh with no window system shows the chart.
The part named on the command line runs alone (CTest runs each as its own test): text
is tmux and the checks that need no terminal, sixel the xterm picture. A part that cannot
run here (no tmux; no xterm, xdotool or Xvfb) exits 77, skipped, never passed; with no
part named both run, and the exit is 77 when either could not.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops

from xvfb_support import CHART, check, failures, grab, start_xvfb, stop_process, stop_xvfb, xdotool

ZEMBRA = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])
WORK = tempfile.mkdtemp(prefix="zembra-terminal-")
SCREEN = (1400, 900)

def clean_env(**extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("FG_DISPLAY", "DISPLAY", "WAYLAND_DISPLAY", "ZEMBRA_TERMINAL", "TMUX")}
    env["LANG"] = "C.UTF-8"
    env.update(extra)
    return env


def wait_until(condition, seconds=15, step=0.1):
    deadline = time.time() + seconds
    while True:
        value = condition()
        if value or time.time() > deadline:
            return value
        time.sleep(step)


def write_runner(name, zembra_args, extra_env=""):
    """A shell script for the terminal to run: prints a marker, runs zembra, records
    its status and the terminal's modes, then stays so the screen can be looked at."""
    path = os.path.join(WORK, name)
    args = " ".join(zembra_args)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n"
                "trap : INT\n"  # the shell lives on to record how zembra ended
                "echo BEFORE-ZEMBRA\n"
                "%s %s %s\n"
                "echo $? > %s.status\n"
                "stty -a > %s.stty\n"
                "echo AFTER-ZEMBRA\n"
                "sleep 600\n" % (extra_env, ZEMBRA, args, name, name))
    os.chmod(path, 0o755)
    return path


def read_status(name, seconds=15):
    path = os.path.join(WORK, name + ".status")
    if not wait_until(lambda: os.path.exists(path) and open(path).read().strip(), seconds):
        return None
    return int(open(path).read().strip())


def terminal_modes_restored(name):
    """Canonical input and echo are back on (stty writes "-icanon" while raw)."""
    path = os.path.join(WORK, name + ".stty")
    if not wait_until(lambda: os.path.exists(path) and os.path.getsize(path) > 0, 5):
        return False
    words = open(path).read().split()
    return "icanon" in words and "echo" in words


# ---------------------------------------------------------------------------- xterm

def batch_picture(name):
    """The batch run's picture with light drawing on dark, as the terminal shows it."""
    out = os.path.join(WORK, name)
    subprocess.run([ZEMBRA, "chart.txt", out], cwd=WORK, env=clean_env(FG_DISPLAY="RAM"),
                   check=True, stdout=subprocess.DEVNULL, timeout=60)
    return Image.eval(Image.open(out).convert("L"), lambda v: 255 - v)


def find_picture(shot, expected, blank=None):
    """The offset (within a few pixels of the corner) where `expected` sits in `shot`,
    comparing everything but the box `blank` of the picture; None when it is nowhere."""
    for dy in range(0, 6):
        for dx in range(0, 6):
            part = shot.crop((dx, dy, dx + expected.width, dy + expected.height))
            want = expected
            if blank:
                part, want = part.copy(), expected.copy()
                part.paste(0, blank)
                want.paste(0, blank)
            if ImageChops.difference(part, want).getbbox() is None:
                return dx, dy
    return None


def test_xterm_shows_the_chart_pixel_for_pixel(display):
    expected = batch_picture("batch.png")
    runner = write_runner("xterm_run", ["chart.txt"], "env -u DISPLAY")
    # 130 x 30 cells of 6 x 13 pixels hold the 720 x 348 picture once, with a row to spare.
    term = subprocess.Popen(
        ["xterm", "-ti", "vt340", "-fn", "fixed", "-geometry", "130x30+0+0",
         "-xrm", "XTerm*maxGraphicSize: 2000x2000", "-e", runner],
        cwd=WORK, env={**clean_env(), "DISPLAY": display},
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = wait_until(lambda: xdotool(display, "search", "--class", "xterm").stdout.split())
        if not check(window, "xterm did not start"):
            return
        window = window[0]
        out = xdotool(display, "getwindowgeometry", "--shell", window).stdout
        g = dict(line.split("=", 1) for line in out.split() if "=" in line)
        box = (int(g["X"]), int(g["Y"]), int(g["X"]) + int(g["WIDTH"]), int(g["Y"]) + int(g["HEIGHT"]))

        def shot():
            return grab(display, box)

        # Keys go to the window under the pointer.
        xdotool(display, "mousemove", str(box[0] + 50), str(box[1] + 50))

        # With the command bar: the batch picture everywhere but in the bar's box
        # (columns 10 to 70, rows 0 to 6 of the 9 x 14 cells from the bottom).
        bar = (90, 348 - 85, 631, 348)

        def outside_bar_matches(image):
            at = find_picture(image, expected, bar)
            if at is None:
                return None
            part = image.crop((at[0], at[1], at[0] + 720, at[1] + 348))
            return at if ImageChops.difference(part, expected).getbbox() is not None else None

        with_bar = wait_until(lambda: outside_bar_matches(shot()), seconds=20, step=0.3)
        if not check(with_bar, "with the command bar, xterm's picture is not the batch picture "
                     "outside the bar"):
            shot().save(os.path.join(WORK, "xterm_with_bar.png"))
        else:
            part = shot().crop((with_bar[0], with_bar[1], with_bar[0] + 720, with_bar[1] + 348))
            part.save(os.path.join(WORK, "xterm_with_bar.png"))
            # The bar's outline is whole: its top edge and its left edge are lit.
            check(all(part.getpixel((x, 348 - 85)) == 255 for x in range(90, 631)) and
                  all(part.getpixel((90, y)) == 255 for y in range(348 - 85, 348)),
                  "the command bar's box is not drawn whole")

        xdotool(display, "key", "m")
        at = wait_until(lambda: find_picture(shot(), expected), seconds=15, step=0.3)
        if not check(at is not None, "after M, xterm's picture is not exactly the batch picture"):
            shot().save(os.path.join(WORK, "xterm_without_bar.png"))
            expected.save(os.path.join(WORK, "expected.png"))

        xdotool(display, "key", "q")
        status = read_status("xterm_run")
        check(status == 0, "Q in xterm ended the run with status %s" % status)
        if status is not None:
            check(terminal_modes_restored("xterm_run"), "xterm's modes were not restored")
            # The normal screen is back: the marker printed before the run shows again
            # and no picture is left.
            time.sleep(0.5)
            after = shot()
            after.save(os.path.join(WORK, "xterm_after.png"))
            # xterm's own screen is dark text on light: the chart's dark screen is gone.
            lit = sum(1 for v in after.getdata() if v > 128)
            check(lit > after.width * after.height * 3 // 4,
                  "after Q xterm still shows a dark screen (the alternate screen)")
    finally:
        stop_process(term)


def averaged(picture, size):
    """`picture` (light on dark, 0 or 255) averaged down to `size`: each pixel the share
    of its area that is lit, in light, shown in sixteen display levels (gamma 2.2)."""
    width, height = picture.size
    out_width, out_height = size

    def shares(n_in, n_out):
        # For each input pixel, the output pixels it lies in and by how much (of n_in).
        result = []
        for i in range(n_in):
            start, end = i * n_out, (i + 1) * n_out
            parts = []
            for o in range(start // n_in, min(n_out, (end - 1) // n_in + 1)):
                overlap = min(end, (o + 1) * n_in) - max(start, o * n_in)
                if overlap > 0:
                    parts.append((o, overlap))
            result.append(parts)
        return result

    across, down = shares(width, out_width), shares(height, out_height)
    lit = list(picture.getdata())
    covered = [[0] * out_width for _ in range(out_height)]
    for y in range(height):
        line = [0] * out_width
        for x in range(width):
            if lit[y * width + x] > 127:
                for o, part in across[x]:
                    line[o] += part
        for o, part in down[y]:
            row = covered[o]
            for x in range(out_width):
                row[x] += line[x] * part
    whole = width * height
    result = Image.new("L", size)
    result.putdata([17 * round(15 * (c / whole) ** (1 / 2.2)) for row in covered for c in row])
    return result


def test_xterm_at_its_default_size_shows_the_whole_picture(display):
    """xterm -ti vt340 as it starts (80 x 24 characters, 1000 x 1000 graphics limit):
    the picture is made smaller to fit, and all of it is on the screen."""
    expected = batch_picture("batch_default.png")
    runner = write_runner("xterm_default", ["chart.txt"], "env -u DISPLAY")
    term = subprocess.Popen(["xterm", "-ti", "vt340", "-geometry", "+0+0", "-e", runner],
                            cwd=WORK, env={**clean_env(), "DISPLAY": display},
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = wait_until(lambda: xdotool(display, "search", "--class", "xterm").stdout.split())
        if not check(window, "xterm (default size) did not start"):
            return
        out = xdotool(display, "getwindowgeometry", "--shell", window[0]).stdout
        g = dict(line.split("=", 1) for line in out.split() if "=" in line)
        box = (int(g["X"]), int(g["Y"]), int(g["X"]) + int(g["WIDTH"]),
               int(g["Y"]) + int(g["HEIGHT"]))

        def longest_run(indexes):
            runs, start = [], None
            for k, i in enumerate(indexes):
                if start is None or i != indexes[k - 1] + 1:
                    start = i
                runs.append((i - start, start, i))
            return max(runs)[1:] if runs else None

        def picture_box():
            # The picture's dark background on xterm's light screen: the longest runs
            # of rows and columns a fifth dark or more (the window's frame is a dark
            # line, apart from the picture).
            shot = grab(display, box)
            dark = shot.point(lambda v: 1 if v < 40 else 0)
            w, h = dark.size
            data = list(dark.getdata())
            rows = longest_run([y for y in range(h) if sum(data[y * w:(y + 1) * w]) > w // 5])
            if not rows or rows[1] - rows[0] < 100:
                return None
            columns = longest_run([x for x in range(w) if sum(
                data[y * w + x] for y in range(rows[0], rows[1] + 1)) > (rows[1] - rows[0]) // 5])
            if not columns:
                return None
            return shot, (columns[0], rows[0], columns[1] + 1, rows[1] + 1)

        found = wait_until(picture_box, seconds=20, step=0.3)
        if not check(found, "xterm (default size) shows no picture"):
            return
        time.sleep(0.5)  # the whole picture drawn
        shot, dark = picture_box()
        shot.save(os.path.join(WORK, "xterm_default.png"))
        width, height = dark[2] - dark[0], dark[3] - dark[1]
        # As wide as the window (less its border), in the picture's proportions, less
        # high than the window.
        check(box[2] - box[0] - 10 <= width <= box[2] - box[0] - 2 and
              abs(height - width * 348 / 720) <= 7 and dark[3] < box[3] - box[1],
              "xterm (default size): picture of %d x %d in a %d x %d window" %
              (width, height, box[2] - box[0], box[3] - box[1]))
        # All of it: the batch picture averaged down to this size, but for the command
        # bar's box (sixel paints whole bands of six rows, so rows past it may be dark).
        want_height = round(width * 348 / 720)
        part = shot.crop((dark[0], dark[1], dark[0] + width, dark[1] + want_height))
        want = averaged(expected, (width, want_height))
        bar = (90 * width // 720 - 2, (348 - 85) * width // 720 - 2, 631 * width // 720 + 2,
               want_height)
        outside_part, outside_want = part.copy(), want.copy()
        outside_part.paste(0, bar)
        outside_want.paste(0, bar)
        difference = ImageChops.difference(outside_part, outside_want)
        wrong = sum(1 for v in difference.getdata() if v > 20)
        if not check(wrong < 20, "xterm (default size): %d pixels differ from the batch picture "
                     "made smaller" % wrong):
            want.save(os.path.join(WORK, "xterm_default_expected.png"))
        # The command bar's foot, the picture's last row of drawing, is lit.
        foot = max(sum(1 for x in range(width) if part.getpixel((x, y)) > 128)
                   for y in range(want_height - 3, want_height))
        check(foot > width * 540 // 720 * 3 // 4,
              "xterm (default size): the command bar's foot is not on the screen")
        xdotool(display, "mousemove", str(box[0] + 50), str(box[1] + 50))
        xdotool(display, "key", "q")
        check(read_status("xterm_default") == 0, "xterm (default size): Q did not end the run")
    finally:
        stop_process(term)


# ----------------------------------------------------------------------------- tmux

class Tmux:
    def __init__(self, name, runner, width=80, height=24, env=None):
        self.socket = "zembra-%d-%s" % (os.getpid(), name)
        self.name = name
        self.env = env or clean_env()
        subprocess.run(["tmux", "-L", self.socket, "-u", "-f", "/dev/null", "new-session", "-d",
                        "-x", str(width), "-y", str(height), "-c", WORK, runner],
                       env=self.env, check=True, timeout=20)

    def run(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], env=self.env,
                              capture_output=True, text=True, timeout=20)

    def screen(self):
        return self.run("capture-pane", "-p").stdout

    def flag(self, name):
        return self.run("display-message", "-p", "#{%s}" % name).stdout.strip()

    def keys(self, *keys):
        for k in keys:
            self.run("send-keys", k)
            time.sleep(0.15)

    def wait_for(self, text, seconds=15):
        return wait_until(lambda: text in self.screen(), seconds)

    def pane_pid(self):
        return int(self.run("display-message", "-p", "#{pane_pid}").stdout.strip())

    def kill(self):
        self.run("kill-server")


def braille_cells(screen):
    return sum(1 for c in screen if 0x2801 <= ord(c) <= 0x28FF)


def zembra_pid(shell_pid):
    out = subprocess.run(["pgrep", "-P", str(shell_pid)], capture_output=True, text=True).stdout
    for pid in out.split():
        try:
            if os.readlink("/proc/%s/exe" % pid) == ZEMBRA:
                return int(pid)
        except OSError:
            pass
    return None


def screen_restored(t):
    return t.flag("alternate_on") == "0" and t.flag("cursor_flag") == "1"


def test_tmux_text_display():
    runner = write_runner("tmux_run", ["chart.txt"])
    t = Tmux("text", runner)
    try:
        if not check(t.wait_for("Vertical bar chart"), "tmux: no command bar:\n" + t.screen()):
            return
        screen = t.screen()
        check(t.flag("alternate_on") == "1" and t.flag("cursor_flag") == "0",
              "tmux: the run is not on the alternate screen with the cursor hidden")
        for text in ["Scatter chart", "Regression + mean", "hide Menu", "Quit", "Sales by region",
                     "North", "South"]:
            check(text in screen, "tmux: %r is not on the screen:\n%s" % (text, screen))
        check(braille_cells(screen) > 100, "tmux: no picture in braille:\n" + screen)

        # Arrows and a function key are one key each, never Escape and letters (the A
        # of an arrow would open the axes menu); then the axes menu by its letter.
        t.keys("Up", "Down", "F5", "Left")
        time.sleep(0.3)
        check("Toggle X axis" not in t.screen(), "tmux: an arrow or function key opened a menu")
        t.keys("a")
        check(t.wait_for("1. Toggle X axis   OFF"), "tmux: no axes menu:\n" + t.screen())
        t.keys("1")
        check(t.wait_for("1. Toggle X axis   ON "), "tmux: toggle not shown:\n" + t.screen())
        t.keys("Enter")
        check(wait_until(lambda: "Toggle X axis" not in t.screen() and "Quit" in t.screen()),
              "tmux: the axes menu did not close:\n" + t.screen())

        # A prompt: save the chart as text under a typed name (with a typing slip
        # taken back by Backspace), then leave the files menu.
        t.keys("f")
        check(t.wait_for("2. Save as text file"), "tmux: no files menu:\n" + t.screen())
        t.keys("2")
        check(t.wait_for("Enter text file name:"), "tmux: no prompt:\n" + t.screen())
        for _ in range(len("chart.txt")):
            t.keys("BSpace")
        t.keys("saved.txtx", "BSpace")
        check(t.wait_for("saved.txt"), "tmux: typed text not shown:\n" + t.screen())
        t.keys("Enter")
        saved = os.path.join(WORK, "saved.txt")
        check(wait_until(lambda: os.path.exists(saved)), "tmux: the prompt saved no file")
        t.keys("Enter")
        check(wait_until(lambda: "Save as text file" not in t.screen()),
              "tmux: the files menu did not close:\n" + t.screen())

        t.keys("q")
        status = read_status("tmux_run")
        check(status == 0, "tmux: Q ended the run with status %s" % status)
        if status is not None:
            check(t.wait_for("AFTER-ZEMBRA") and "BEFORE-ZEMBRA" in t.screen(),
                  "tmux: the screen before the run is not back:\n" + t.screen())
            check(screen_restored(t), "tmux: alternate screen or hidden cursor left behind")
            check(terminal_modes_restored("tmux_run"), "tmux: terminal modes not restored")
    finally:
        t.kill()


MENU_WORDS = ["Vertical bar chart", "Scatter chart", "Line graph", "3d", "Axes", "Titles",
              "Regression + mean", "eXchange", "Data", "Key", "hide Menu", "Files", "Quit"]


def picture_columns(screen):
    """The widest extent of braille and text on any row: the columns the picture uses."""
    return max((len(line.rstrip()) for line in screen.split("\n")), default=0)


def test_tmux_text_form_uses_the_room_and_keeps_every_word():
    # (columns, rows, shows the chart, the least columns and rows it uses)
    # (columns, rows, shows the chart, the columns and rows the picture may use: 2 x 2
    # characters a cell of 80 x 25 at 200 x 60, one at 100 x 30; the chart's rightmost
    # cells are empty)
    cases = [(200, 60, True, (130, 160), (45, 50)), (100, 30, True, (65, 80), (23, 25)),
             (60, 20, False, None, None)]
    for columns, rows, chart, used_columns, used_rows in cases:
        name = "tmux_%dx%d" % (columns, rows)
        runner = write_runner(name, ["chart.txt"])
        t = Tmux(name, runner, columns, rows)
        try:
            wait_until(lambda: "Quit" in t.screen() or "larger" in t.screen())
            time.sleep(0.3)
            screen = t.screen()
            lines = screen.split("\n")
            if chart:
                for words in MENU_WORDS + ["Sales by region", "North", "South"]:
                    check(any(words in line for line in lines),
                          "%s: %r is not whole on the screen:\n%s" % (name, words, screen))
                check(used_columns[0] <= picture_columns(screen) <= used_columns[1],
                      "%s: the picture uses %d columns, not %d to %d" %
                      (name, picture_columns(screen), *used_columns))
                last = max(i for i, line in enumerate(lines) if line.strip())
                check(used_rows[0] <= last + 1 <= used_rows[1],
                      "%s: the picture uses %d rows, not %d to %d" % (name, last + 1, *used_rows))
            else:
                # No menu word cut: a notice in whole words instead of the chart.
                text = " ".join(" ".join(lines).split())
                check("The chart needs a terminal of at least 80 x 25 characters; this one is "
                      "60 x 20. Please make it larger." in text,
                      "%s: no notice asking for a larger terminal:\n%s" % (name, screen))
                check(braille_cells(screen) == 0 and "Quit" not in screen,
                      "%s: parts of the chart beside the notice:\n%s" % (name, screen))
                # Made larger, the chart comes back whole.
                t.run("resize-window", "-x", "100", "-y", "30")
                check(wait_until(lambda: "Regression + mean" in t.screen()),
                      "%s: the chart did not come back when the terminal grew:\n%s" %
                      (name, t.screen()))
                check("larger" not in t.screen(), "%s: the notice stayed" % name)
            t.keys("q")
            check(read_status(name) == 0, "%s: Q did not end the run" % name)
        finally:
            t.kill()


def test_run_sh_in_tmux_without_a_window_system_shows_the_chart():
    # run.sh from the source tree beside a build/zembra that is the program under test
    # (so that run.sh finds nothing to build).
    here = os.path.join(WORK, "runsh")
    os.makedirs(os.path.join(here, "src"), exist_ok=True)
    os.makedirs(os.path.join(here, "build"), exist_ok=True)
    open(os.path.join(here, "CMakeLists.txt"), "w").close()
    shutil.copy(os.path.join(SOURCE, "run.sh"), here)
    for path in (os.path.join(here, "src"), os.path.join(here, "CMakeLists.txt")):
        os.utime(path, (time.time() - 3600, time.time() - 3600))
    binary = os.path.join(here, "build", "zembra")
    if os.path.lexists(binary):
        os.remove(binary)
    shutil.copy(ZEMBRA, binary)
    runner = write_runner("tmux_run_sh", ["chart.txt"],
                          "env -u DISPLAY -u WAYLAND_DISPLAY -u FG_DISPLAY")
    with open(runner) as f:
        script = f.read().replace(ZEMBRA + " chart.txt", os.path.join(here, "run.sh") + " chart.txt")
    with open(runner, "w") as f:
        f.write(script)
    t = Tmux("run_sh", runner)
    try:
        check(t.wait_for("Regression + mean"), "run.sh in tmux: no chart:\n" + t.screen())
        check(braille_cells(t.screen()) > 100, "run.sh in tmux: no picture:\n" + t.screen())
        t.keys("q")
        check(read_status("tmux_run_sh") == 0, "run.sh in tmux: Q did not end the run")
    finally:
        t.kill()


def test_tmux_every_way_out_restores_the_terminal():
    cases = [
        ("ctrl_c", ["chart.txt"], lambda t, pid: t.keys("C-c")),
        ("sigterm", ["chart.txt"], lambda t, pid: os.kill(pid, signal.SIGTERM)),
        ("sighup", ["chart.txt"], lambda t, pid: os.kill(pid, signal.SIGHUP)),
    ]
    for name, args, action in cases:
        runner = write_runner("tmux_" + name, args)
        t = Tmux(name, runner)
        try:
            if not check(t.wait_for("Vertical bar chart"), "%s: no command bar" % name):
                continue
            pid = zembra_pid(t.pane_pid())
            if not check(pid is not None, "%s: zembra's process not found" % name):
                continue
            action(t, pid)
            status = read_status("tmux_" + name)
            check(status is not None and status != 0, "%s: status %s" % (name, status))
            check(t.wait_for("AFTER-ZEMBRA"), "%s: the run did not end" % name)
            check(screen_restored(t), "%s: alternate screen or hidden cursor left" % name)
            check(terminal_modes_restored("tmux_" + name), "%s: terminal modes not restored" % name)
        finally:
            t.kill()


def test_tmux_fatal_error_is_printed_on_the_restored_screen():
    with open(os.path.join(WORK, "bad.txt"), "w") as f:
        f.write("PARMS:V\nMINY:5\nMAXY:1\n1,2\n")
    runner = write_runner("tmux_fatal", ["bad.txt"])
    t = Tmux("fatal", runner)
    try:
        check(t.wait_for("Fatal error in ZEMBRA"), "fatal: no message:\n" + t.screen())
        check(screen_restored(t), "fatal: the message is not on the normal screen")
        check("BEFORE-ZEMBRA" in t.screen(), "fatal: the screen before the run is not back")
        t.keys("x")
        check(read_status("tmux_fatal") == 1, "fatal: status is not 1")
        check(terminal_modes_restored("tmux_fatal"), "fatal: terminal modes not restored")
    finally:
        t.kill()


def test_tmux_warnings_are_shown_after_the_display():
    """Reading warnings come while the display covers the terminal: they are shown on
    the restored screen, before a fatal message or once the run has ended."""
    cases = [
        ("warn_fatal", "TITEL:Sales\nTITLEG:g\nTITLEG:a\n1\n",
         'warn_fatal.txt:1: warning: "TITEL" is not a keyword; the line is read as a data line',
         "x", 1),
        ("warn_quit", "TITLEG:g\nTITLEG:a\nYSCALE:yes\n1\n",
         'warn_quit.txt:3: warning: "yes" is not ON or OFF; YSCALE is set OFF', "q", 0),
    ]
    for name, chart, warning, key, expected_status in cases:
        with open(os.path.join(WORK, name + ".txt"), "w") as f:
            f.write(chart)
        runner = write_runner("tmux_" + name, [name + ".txt"])
        t = Tmux(name, runner, width=120)
        try:
            if expected_status == 0:
                if not check(t.wait_for("Vertical bar chart"), "%s: no command bar" % name):
                    continue
                check(warning not in t.screen(), "%s: the warning is over the display" % name)
            else:
                check(t.wait_for("Fatal error in ZEMBRA"), "%s: no fatal message:\n%s"
                      % (name, t.screen()))
            t.keys(key)
            check(read_status("tmux_" + name) == expected_status, "%s: status" % name)
            check(t.wait_for("AFTER-ZEMBRA"), "%s: the run did not end" % name)
            screen = t.screen()
            check(screen_restored(t), "%s: alternate screen left behind" % name)
            check(warning in screen, "%s: the warning is not on the restored screen:\n%s"
                  % (name, screen))
            if expected_status == 1:
                check(screen.find(warning) < screen.find("Fatal error in ZEMBRA"),
                      "%s: the warning does not come before the fatal message" % name)
        finally:
            t.kill()


def test_tmux_failed_save_says_why():
    """The files menu's message box gives the system's reason, as batch runs do."""
    with open(os.path.join(WORK, "save_keys.txt"), "w") as f:
        f.write("F2\nno/such/folder.txt\n")
    runner = write_runner("tmux_save", ["chart.txt", "save_keys.txt"])
    t = Tmux("save", runner, width=120)
    try:
        message = "Error writing no/such/folder.txt: No such file or directory"
        check(t.wait_for(message), "save: no reason in the message box:\n" + t.screen())
        t.keys("x", "Enter", "q")
        check(read_status("tmux_save") == 0, "save: status")
    finally:
        t.kill()


def test_terminal_display_needs_a_terminal():
    # FG_DISPLAY=TERM with output to a pipe: the display help text, status 1; with the
    # variable unset and no window system, a run with pipes prints the help text too.
    for env in [clean_env(FG_DISPLAY="term"), clean_env()]:
        proc = subprocess.run([ZEMBRA, "chart.txt"], cwd=WORK, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=30)
        out = proc.stdout.decode(errors="replace")
        check(proc.returncode == 1 and "Unable to initialize graphics display device." in out
              and "\x1b" not in out,
              "FG_DISPLAY=%s to a pipe: status %d, output %r" % (env.get("FG_DISPLAY"),
                                                                 proc.returncode, out[:200]))


def test_batch_runs_do_not_load_the_sixel_library():
    env = clean_env(FG_DISPLAY="RAM", LD_DEBUG="libs")
    proc = subprocess.run([ZEMBRA, "chart.txt", "batch_libs.png"], cwd=WORK, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    loaded = proc.stderr.decode(errors="replace")
    check(proc.returncode == 0 and "calling init" in loaded and "libsixel" not in loaded,
          "a batch run loaded libsixel (status %d)" % proc.returncode)


def run_text_part():
    """The checks without a terminal and the tmux ones; False when tmux is missing."""
    test_terminal_display_needs_a_terminal()
    test_batch_runs_do_not_load_the_sixel_library()
    if not shutil.which("tmux"):
        print("SKIP: tmux is not installed; the text display checks did not run")
        return False
    test_tmux_text_display()
    test_tmux_every_way_out_restores_the_terminal()
    test_tmux_fatal_error_is_printed_on_the_restored_screen()
    test_tmux_warnings_are_shown_after_the_display()
    test_tmux_failed_save_says_why()
    test_tmux_text_form_uses_the_room_and_keeps_every_word()
    test_run_sh_in_tmux_without_a_window_system_shows_the_chart()
    return True


def run_sixel_part():
    """The xterm picture checked pixel for pixel; False when it cannot be run here."""
    missing = [p for p in ("xterm", "xdotool") if not shutil.which(p)]
    started = None if missing else start_xvfb(SCREEN)
    if not started:
        print("SKIP: %s; the sixel picture was not checked" %
              ("%s not installed" % " and ".join(missing) if missing else "Xvfb cannot be started"))
        return False
    xvfb, display = started
    try:
        test_xterm_shows_the_chart_pixel_for_pixel(display)
        test_xterm_at_its_default_size_shows_the_whole_picture(display)
    finally:
        stop_xvfb(xvfb)
    return True


PARTS = {"text": run_text_part, "sixel": run_sixel_part}


def main():
    wanted = sys.argv[3:] or list(PARTS)
    if any(w not in PARTS for w in wanted):
        print("terminal_test.py: parts are %s" % ", ".join(PARTS))
        return 2
    with open(os.path.join(WORK, "chart.txt"), "w") as f:
        f.write(CHART)
    ran_all = True
    for w in wanted:
        ran_all = PARTS[w]() and ran_all
    if failures:
        print("%d check(s) failed; pictures and files in %s" % (len(failures), WORK))
        return 1
    shutil.rmtree(WORK, ignore_errors=True)
    if not ran_all:
        return 77
    print("terminal tests passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
