"""--watch through the real program in the background: every way an editor saves, a
save that does not read and then one that does, stop signals, the command lines that
are refused, the data files a chart names, a data file charted directly, SVG and PDF
pictures, how soon a picture follows a save, and interactive runs (keys on standard
input with the RAM display, a keystroke script, the terminal display in tmux). Each
wait has a time limit; a picture is compared byte for byte with the picture a batch
run draws of the same text."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

zembra, source = sys.argv[1], sys.argv[2]
env = dict(os.environ, FG_DISPLAY="RAM")
failures = []
passed = 0

CHART = """PARMS:V
TITLE:{title}
TITLEC:Quarter
TITLEV:Units
TITLEG:Region
TITLEG:North
TITLEG:South
{rows}YSCALE:ON
"""


def chart(title, rows="10,12:Q1\n11,OMIT:Q2\n"):
    return CHART.format(title=title, rows=rows)


def write_files(folder, files):
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)


def batch_picture(text, picture_name, chart_name="chart.txt", files=None):
    """The bytes a batch run writes for `text` (read from a file of the watched name,
    with the data files `files` beside it)."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, chart_name)
        write_files(tmp, dict(files or {}, **{chart_name: text}))
        out = os.path.join(tmp, picture_name)
        r = subprocess.run([zembra, "-q", path, out], env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=60)
        assert r.returncode == 0, (r.stdout, r.stderr)
        return read_bytes(out)


def read_bytes(path):
    """The file's bytes (None when there is none), a PDF's dates blanked: they are the
    second the picture was written."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return None
    if path.endswith(".pdf"):
        data = re.sub(rb"/(CreationDate|ModDate) \(D:[0-9Z+\-']*\)", rb"/\1 ()", data)
    return data


def wait_for(what, limit=10.0):
    """Polls `what` until it gives a true value; the value, or None after `limit` s."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        value = what()
        if value:
            return value
        time.sleep(0.005)
    return None


class Watch:
    """zembra --watch chart.txt picture in a folder of its own, in the background, with
    the data files `files` beside the chart. With no picture the run is interactive and
    takes its keys from standard input (send)."""

    def __init__(self, folder, text, picture="pic.png", args=(), chart_name="chart.txt",
                 files=None, script=None):
        self.folder = folder
        self.chart_name = chart_name
        self.chart = os.path.join(folder, chart_name)
        self.picture = picture and os.path.join(folder, picture)
        self.picture_name = picture
        write_files(folder, dict(files or {}, **{chart_name: text}))
        self.err_path = os.path.join(folder, "..", os.path.basename(folder) + ".err")
        self.err = open(self.err_path, "w+")
        second = [picture or script] if picture or script else []
        self.proc = subprocess.Popen([zembra, *args, "--watch", chart_name, *second], cwd=folder,
                                     env=env,
                                     stdin=subprocess.DEVNULL if picture else subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self.err)

    def shows(self, text, limit=10.0, files=None):
        want = batch_picture(text, self.picture_name, self.chart_name, files)
        return wait_for(lambda: read_bytes(self.picture) == want, limit) is not None

    def send(self, keys):
        self.proc.stdin.write(keys)
        self.proc.stdin.flush()

    def saves_picture_of(self, name, text, files=None, limit=10.0):
        """Saves the screen as the MSP picture `name` from the files menu until it
        equals a batch picture of `text` (a save read in the meantime is then shown)."""
        want = batch_picture(text, "pic.msp", self.chart_name, files)
        path = os.path.join(self.folder, name)

        def saved():
            self.send(b"F1" + name.encode() + b"\n\n")
            return wait_for(lambda: read_bytes(path) == want, 0.5)
        return wait_for(saved, limit) is not None

    def stderr(self):
        with open(self.err_path) as f:
            return f.read()

    def stop(self, sig=signal.SIGTERM):
        if self.proc.poll() is None:
            if sig is None:
                self.send(b"q")
            else:
                self.proc.send_signal(sig)
        try:
            out, _ = self.proc.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.communicate()
            return None, b""
        self.err.close()
        return self.proc.returncode, out


def check(name, condition, detail=""):
    global passed
    if condition:
        passed += 1
    else:
        failures.append("%s: %s" % (name, detail))
        print("FAILED", name, detail)


# Save styles: each function saves `text` as chart.txt in `folder` the way one kind of
# editor does.
def write_in_place(folder, text):
    with open(os.path.join(folder, "chart.txt"), "r+") as f:
        f.write(text)
        f.truncate()


def temp_and_rename(folder, text):
    temp = os.path.join(folder, ".chart.txt.swp")
    with open(temp, "w") as f:
        f.write(text)
    os.rename(temp, os.path.join(folder, "chart.txt"))


def delete_and_write(folder, text):
    path = os.path.join(folder, "chart.txt")
    os.unlink(path)
    time.sleep(0.1)
    with open(path, "w") as f:
        f.write(text)


def backup_rename_and_write(folder, text):
    # The old file moved aside as a backup, a new one written under the name.
    path = os.path.join(folder, "chart.txt")
    os.rename(path, path + "~")
    with open(path, "w") as f:
        f.write(text)


def truncate_then_write(folder, text):
    # Opened with truncation, half written, a pause, then the rest: the half file
    # must never be drawn.
    pictures = [os.path.join(folder, f) for f in os.listdir(folder) if f.startswith("pic.")]
    before = [read_bytes(p) for p in pictures]
    with open(os.path.join(folder, "chart.txt"), "w") as f:
        half = len(text) // 2
        f.write(text[:half])
        f.flush()
        end = time.monotonic() + 0.3
        while time.monotonic() < end:
            check("half a save is not drawn", [read_bytes(p) for p in pictures] == before)
            time.sleep(0.02)
        f.write(text[half:])


def replace_file(folder, name, text):
    """A temporary file written, then renamed over `name`."""
    temp = os.path.join(folder, ".%s.tmp" % name)
    with open(temp, "w") as f:
        f.write(text)
    os.rename(temp, os.path.join(folder, name))


SAVES = [write_in_place, temp_and_rename, delete_and_write, backup_rename_and_write,
         truncate_then_write]

def test_tmux(tmp):
    """The terminal display in tmux: the title follows a save; an open menu stays open
    until closed, then the save is shown; a save that does not read shows in the
    message box over the last good chart, a fix is shown; Q ends with status 0."""
    if not shutil.which("tmux"):
        print("tmux is not installed: the terminal display part is not run")
        return
    folder = os.path.join(tmp, "tmux")
    os.mkdir(folder)
    write_files(folder, {"chart.txt": chart("Title one")})
    runner = os.path.join(folder, "run.sh")
    with open(runner, "w") as f:
        f.write("#!/bin/sh\n%s --watch chart.txt\necho $? > status\nsleep 600\n" % zembra)
    os.chmod(runner, 0o755)
    term_env = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX")}
    term_env.update(FG_DISPLAY="TERM", ZEMBRA_TERMINAL="text", LANG="C.UTF-8")
    socket = "zembra-watch-%d" % os.getpid()

    def tmux(*args):
        return subprocess.run(["tmux", "-L", socket, *args], env=term_env, capture_output=True,
                              text=True, timeout=20)

    def screen():
        return tmux("capture-pane", "-p").stdout

    def shown(*texts, limit=15.0):
        return wait_for(lambda: all(t in screen() for t in texts), limit) is not None

    tmux("-u", "-f", "/dev/null", "new-session", "-d", "-x", "100", "-y", "30", "-c", folder,
         runner)
    try:
        check("tmux: first", shown("Title one", "Quit"), screen())
        write_in_place(folder, chart("Title two"))
        check("tmux: title follows a save", shown("Title two"), screen())
        tmux("send-keys", "a")
        check("tmux: axes menu", shown("Toggle X axis"), screen())
        temp_and_rename(folder, chart("Title three"))
        time.sleep(0.5)
        check("tmux: the menu stays open",
              "Toggle X axis" in screen() and "Title two" in screen(), screen())
        tmux("send-keys", "Enter")
        check("tmux: then the save is shown", shown("Title three") and
              wait_for(lambda: "Toggle X axis" not in screen()), screen())
        write_in_place(folder, chart("Broken", "1,2,3:Q1\n"))
        check("tmux: message box", shown("Too many values in a row at line 8 of chart.txt"),
              screen())
        check("tmux: last good chart under it", "Title three" in screen(), screen())
        tmux("send-keys", "Space")
        check("tmux: message box closed",
              wait_for(lambda: "Too many values" not in screen()), screen())
        write_in_place(folder, chart("Title four"))
        check("tmux: fixed", shown("Title four"), screen())
        tmux("send-keys", "q")
        status = os.path.join(folder, "status")
        check("tmux: Q ends with 0", wait_for(lambda: read_bytes(status) == b"0\n"),
              read_bytes(status))
    finally:
        tmux("kill-server")


with tempfile.TemporaryDirectory() as tmp:
    # Every save style, PNG and MSP pictures; the first picture is drawn at once.
    for picture in ("pic.png", "pic.msp"):
        folder = os.path.join(tmp, "styles_" + picture[-3:])
        os.mkdir(folder)
        first = chart("First")
        w = Watch(folder, first, picture)
        check("first picture " + picture, w.shows(first), w.stderr())
        for n, save in enumerate(SAVES):
            text = chart("Saved by %s %d" % (save.__name__, n), "%d,5:Q1\n7,8:Q2\n" % (n + 1))
            save(folder, text)
            check("%s %s" % (save.__name__, picture), w.shows(text), w.stderr())
        status, out = w.stop()
        check("stopped " + picture, status == 0, status)
        check("nothing printed " + picture, out == b"" and w.stderr() == "", (out, w.stderr()))
        left = sorted(f for f in os.listdir(folder) if f != "chart.txt~")
        check("no temporary file " + picture, left == ["chart.txt", picture], left)

    # A broken save is reported with its place and leaves the last good picture; the
    # next good save is drawn.
    folder = os.path.join(tmp, "broken")
    os.mkdir(folder)
    good = chart("Good")
    w = Watch(folder, good)
    check("broken: first", w.shows(good), w.stderr())
    before = read_bytes(w.picture)
    write_in_place(folder, chart("Broken", "1,2,3:Q1\n"))
    reported = wait_for(lambda: "waiting for the next save" in w.stderr())
    check("broken: reported", reported and
          w.stderr() == "Too many values in a row\nat line 8 of chart.txt\n"
          "Not drawn; waiting for the next save\n", repr(w.stderr()))
    time.sleep(0.3)
    check("broken: picture kept", read_bytes(w.picture) == before)
    fixed = chart("Fixed")
    temp_and_rename(folder, fixed)
    check("broken: fixed", w.shows(fixed), w.stderr())
    # Warnings as in a batch run.
    warned = chart("Warned", "10,abc:Q1\n")
    write_in_place(folder, warned)
    check("warning: drawn", w.shows(warned), w.stderr())
    check("warning: printed", 'chart.txt:8: warning: "abc" is not a number' in w.stderr(),
          w.stderr())
    status, _ = w.stop(signal.SIGINT)
    check("broken: Ctrl-C ends with 0", status == 0, status)
    left = sorted(os.listdir(folder))
    check("broken: no temporary file", left == ["chart.txt", "pic.png"], left)

    # A chart that does not read at the start: reported, no picture, then drawn once fixed.
    folder = os.path.join(tmp, "bad_start")
    os.mkdir(folder)
    w = Watch(folder, chart("Bad", "3x4:Q1\n"), args=("-q",))
    check("bad start: reported", wait_for(lambda: "Syntax error" in w.stderr()), w.stderr())
    check("bad start: no picture", read_bytes(w.picture) is None)
    good = chart("Good at last")
    write_in_place(folder, good)
    check("bad start: fixed", w.shows(good), w.stderr())
    status, _ = w.stop(signal.SIGHUP)
    check("SIGHUP ends with 0", status == 0, status)

    # A 100-row chart is drawn again within 200 ms of its save (best of three saves, so
    # a busy machine does not decide).
    folder = os.path.join(tmp, "rows")
    os.mkdir(folder)
    rows = "".join("%d,%d:R%d\n" % (i, (i * 7) % 13, i) for i in range(100))
    text = chart("Rows 0", rows)
    w = Watch(folder, text)
    check("rows: first", w.shows(text), w.stderr())
    times = []
    for n in range(1, 4):
        text = chart("Rows %d" % n, rows)
        want = batch_picture(text, "pic.png")
        start = time.monotonic()
        write_in_place(folder, text)
        if wait_for(lambda: read_bytes(w.picture) == want, 10):
            times.append(time.monotonic() - start)
    check("rows: every save drawn", len(times) == 3, times)
    check("rows: within 200 ms", times and min(times) < 0.2, times)
    print("redraw of 100 rows after a save: %s ms" % ", ".join("%.0f" % (t * 1000) for t in times))
    w.stop()

    # A chart file that is missing at the start ends as a batch run does; standard input
    # and text runs cannot be watched.
    folder = os.path.join(tmp, "refused")
    os.mkdir(folder)
    r = subprocess.run([zembra, "--watch", "missing.txt", "pic.png"], cwd=folder, env=env,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    check("missing chart", r.returncode == 1 and
          r.stdout == b"Fatal error in ZEMBRA\n\nCould not open file missing.txt\n", r)
    r = subprocess.run([zembra, "--watch", "missing.txt"], cwd=folder, env=env,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    check("missing chart, interactive", r.returncode == 1 and
          r.stdout == b"Fatal error in ZEMBRA\n\nCould not open file missing.txt\n", r)
    r = subprocess.run([zembra, "--watch", "-", "pic.png"], cwd=folder, env=env,
                       input=b"", capture_output=True, timeout=30)
    check("standard input refused", r.returncode == 2 and r.stdout == b"" and
          r.stderr == b"--watch needs a chart file: standard input (\"-\") is read once and "
          b"cannot be watched\n", r)
    r = subprocess.run([zembra, "--text", "--watch", "chart.txt"], cwd=folder, env=env,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    check("text run refused", r.returncode == 2 and b"--text" in r.stderr, r)
    check("refused runs leave nothing", os.listdir(folder) == [], os.listdir(folder))

    # SVG and PDF pictures follow the saves too.
    for picture in ("pic.svg", "pic.pdf"):
        folder = os.path.join(tmp, "vector_" + picture[-3:])
        os.mkdir(folder)
        first = chart("Vector first")
        w = Watch(folder, first, picture)
        check("first picture " + picture, w.shows(first), w.stderr())
        text = chart("Vector saved", "3,4:Q1\n5,6:Q2\n")
        temp_and_rename(folder, text)
        check("saved " + picture, w.shows(text), w.stderr())
        status, _ = w.stop()
        left = sorted(os.listdir(folder))
        check("stopped " + picture, status == 0 and left == ["chart.txt", picture], (status, left))

    # The data files a chart names are watched; when the chart names another file the
    # watch follows it, also to a file that does not exist yet.
    folder = os.path.join(tmp, "data")
    os.mkdir(folder)
    data_chart = "PARMS:V\nTITLE:{}\nDATAFILE:{}\nYSCALE:ON\n"
    csv = "Region,North,South\nQ1,{},12\nQ2,11,5\n"
    text = data_chart.format("From a", "a.csv")
    files = {"a.csv": csv.format(10)}
    w = Watch(folder, text, files=files)
    check("data: first", w.shows(text, files=files), w.stderr())
    files = {"a.csv": csv.format(3)}
    replace_file(folder, "a.csv", files["a.csv"])
    check("data: data file saved", w.shows(text, files=files), w.stderr())
    text = data_chart.format("From b", "b.csv")
    write_in_place(folder, text)
    reported = wait_for(lambda: "Not drawn" in w.stderr())
    check("data: missing data file reported", reported and "b.csv" in w.stderr(), w.stderr())
    files = {"b.csv": csv.format(7)}
    write_files(folder, files)
    check("data: named file drawn once written", w.shows(text, files=files), w.stderr())
    files = {"b.csv": csv.format(1)}
    write_files(folder, files)
    check("data: named file followed", w.shows(text, files=files), w.stderr())
    status, _ = w.stop()
    check("data: stopped", status == 0, status)

    # A data file charted directly.
    folder = os.path.join(tmp, "direct")
    os.mkdir(folder)
    first = csv.format(10)
    w = Watch(folder, first, chart_name="data.csv")
    check("direct: first", w.shows(first), w.stderr())
    text = csv.format(4)
    with open(os.path.join(folder, "data.csv"), "r+") as f:
        f.write(text)
        f.truncate()
    check("direct: saved", w.shows(text), w.stderr())
    status, _ = w.stop()
    check("direct: stopped", status == 0 and w.stderr() == "", (status, w.stderr()))

    # Interactive on the RAM display, keys on standard input: the screen (saved from
    # the files menu) follows the saves; a save read while a menu was open wins over
    # the change made in the menu; a save that does not read leaves the chart; Q ends
    # with status 0.
    folder = os.path.join(tmp, "interactive")
    os.mkdir(folder)
    first = chart("Interactive first")
    w = Watch(folder, first, picture=None)
    check("interactive: first", w.saves_picture_of("one.msp", first), w.stderr())
    second = chart("Interactive second", "5,6:Q1\n7,8:Q2\n")
    write_in_place(folder, second)
    check("interactive: saved", w.saves_picture_of("two.msp", second), w.stderr())
    w.send(b"A1")  # the axes menu, X axis off
    time.sleep(0.2)
    third = chart("Interactive third")
    temp_and_rename(folder, third)
    time.sleep(0.3)
    w.send(b"\n")  # the menu closes; the file's text is then read
    check("interactive: the file wins", w.saves_picture_of("three.msp", third), w.stderr())
    write_in_place(folder, chart("Broken", "1,2,3:Q1\n"))
    time.sleep(1.0)
    w.send(b" ")  # the message box's key
    check("interactive: broken save keeps the chart", w.saves_picture_of("four.msp", third),
          w.stderr())
    # A chart that reads but cannot be scaled fails after the old chart was put aside:
    # it comes back whole.
    write_in_place(folder, chart("Bad range", "1,2:Q1\nMINY:5\nMAXY:1\n"))
    time.sleep(1.0)
    w.send(b" ")
    check("interactive: bad range keeps the chart", w.saves_picture_of("range.msp", third),
          w.stderr())
    fixed = chart("Interactive fixed")
    write_in_place(folder, fixed)
    check("interactive: fixed", w.saves_picture_of("five.msp", fixed), w.stderr())
    status, out = w.stop(None)
    check("interactive: Q ends with 0", status == 0 and out == b"", (status, out, w.stderr()))

    # A chart that does not read at the start: an empty chart and the message box, then
    # the first save that reads is shown.
    folder = os.path.join(tmp, "interactive_bad_start")
    os.mkdir(folder)
    w = Watch(folder, chart("Bad", "3x4:Q1\n"), picture=None, args=("-q",))
    time.sleep(1.0)
    w.send(b" ")  # the message box's key
    fixed = chart("Good at last")
    write_in_place(folder, fixed)
    check("interactive bad start: fixed", w.saves_picture_of("fixed.msp", fixed), w.stderr())
    status, _ = w.stop(None)
    check("interactive bad start: Q ends with 0", status == 0, status)

    # A keystroke script still drives an interactive watch, then standard input takes
    # over.
    folder = os.path.join(tmp, "script")
    os.mkdir(folder)
    with open(os.path.join(folder, "keys.txt"), "w") as f:
        f.write("F1\nscripted.msp\n\n")
    first = chart("Scripted")
    w = Watch(folder, first, picture=None, script="keys.txt")
    want = batch_picture(first, "pic.msp")
    check("script: picture saved", wait_for(
        lambda: read_bytes(os.path.join(folder, "scripted.msp")) == want), w.stderr())
    second = chart("After the script")
    write_in_place(folder, second)
    check("script: then saves followed", w.saves_picture_of("after.msp", second), w.stderr())
    status, _ = w.stop(None)
    check("script: Q ends with 0", status == 0, status)

    test_tmux(tmp)

print("%d passed, %d failed" % (passed, len(failures)))
sys.exit(1 if failures else 0)
