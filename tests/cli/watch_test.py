"""--watch through the real program in the background: every way an editor saves, a
save that does not read and then one that does, stop signals, the command lines that
are refused, and how soon a picture follows a save. Each wait has a time limit; a
picture is compared byte for byte with the picture a batch run draws of the same text."""
import os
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


def batch_picture(text, picture_name):
    """The bytes a batch run writes for `text` (read from a file of the watched name)."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "chart.txt")
        with open(path, "w") as f:
            f.write(text)
        out = os.path.join(tmp, picture_name)
        r = subprocess.run([zembra, "-q", path, out], env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=60)
        assert r.returncode == 0, (r.stdout, r.stderr)
        with open(out, "rb") as f:
            return f.read()


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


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
    """zembra --watch chart.txt picture in a folder of its own, in the background."""

    def __init__(self, folder, text, picture="pic.png", args=()):
        self.folder = folder
        self.chart = os.path.join(folder, "chart.txt")
        self.picture = os.path.join(folder, picture)
        self.picture_name = picture
        with open(self.chart, "w") as f:
            f.write(text)
        self.err_path = os.path.join(folder, "..", os.path.basename(folder) + ".err")
        self.err = open(self.err_path, "w+")
        self.proc = subprocess.Popen([zembra, *args, "--watch", "chart.txt", picture], cwd=folder,
                                     env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=self.err)

    def shows(self, text, limit=10.0):
        want = batch_picture(text, self.picture_name)
        return wait_for(lambda: read_bytes(self.picture) == want, limit) is not None

    def stderr(self):
        with open(self.err_path) as f:
            return f.read()

    def stop(self, sig=signal.SIGTERM):
        if self.proc.poll() is None:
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


SAVES = [write_in_place, temp_and_rename, delete_and_write, backup_rename_and_write,
         truncate_then_write]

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
    r = subprocess.run([zembra, "--watch", "-", "pic.png"], cwd=folder, env=env,
                       input=b"", capture_output=True, timeout=30)
    check("standard input refused", r.returncode == 2 and r.stdout == b"" and
          r.stderr == b"--watch needs a chart file: standard input (\"-\") is read once and "
          b"cannot be watched\n", r)
    r = subprocess.run([zembra, "--text", "--watch", "chart.txt"], cwd=folder, env=env,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    check("text run refused", r.returncode == 2 and b"--text" in r.stderr, r)
    check("refused runs leave nothing", os.listdir(folder) == [], os.listdir(folder))

print("%d passed, %d failed" % (passed, len(failures)))
sys.exit(1 if failures else 0)
