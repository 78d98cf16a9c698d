"""A private virtual X server and the shared helpers of the tests that drive windows
and terminals."""
import os
import shutil
import subprocess
import time

from PIL import ImageGrab

# The chart both tests draw.
CHART = """PARMS:V
TITLE:Sales by region
TITLEC:Quarter
TITLEV:Units
TITLEG:Region
TITLEG:North
TITLEG:South
10,12:Q1
11,OMIT:Q2
7,9:Q3
YSCALE:ON
KEY:ON
"""

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)
    return condition


def xdotool(display, *args):
    return subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": display},
                          capture_output=True, text=True, timeout=20)


def grab(display, box):
    """The grey picture of `box` (left, top, right, bottom) on `display`."""
    return ImageGrab.grab(bbox=box, xdisplay=display).convert("L")


def start_xvfb(screen):
    """A private Xvfb of `screen` (width, height) on a free display number;
    (process, ":n") or None when Xvfb cannot be started."""
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        return None
    read_end, write_end = os.pipe()
    try:
        proc = subprocess.Popen(
            [xvfb, "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % screen,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except OSError:
        return None
    os.close(write_end)
    number = b""
    deadline = time.time() + 15
    while time.time() < deadline and not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)  # Xvfb writes its number once it is ready
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        proc.kill()
        proc.wait()
        return None
    return proc, ":" + number.strip().decode()


def stop_process(proc):
    """Terminates `proc`, killing it when it does not end within ten seconds."""
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


stop_xvfb = stop_process
