#!/usr/bin/python3
"""SIGTERM and SIGINT at many moments of a scripted run that saves over and over (the
chart as text, the picture as MSP and PNG): the signal ends the run, and no temporary
file of a save is left beside the saved files, which hold a whole save each.

Usage: interrupted_saves_test.py <zembra binary> <source dir>
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

zembra = os.path.abspath(sys.argv[1])
env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
env["FG_DISPLAY"] = "RAM"

work = tempfile.mkdtemp(prefix="zembra-interrupted-")
# A chart of a few thousand rows, so each text save takes a moment.
with open(os.path.join(work, "chart.txt"), "w") as f:
    f.write("TITLE:Interrupted saves\nTITLEG:\nTITLEG:A\nTITLEG:B\n")
    for i in range(3000):
        f.write("%d.125,%d.5\n" % (i, i * 7 % 101))
with open(os.path.join(work, "keys.txt"), "w") as f:
    f.write("F2\nsaved.txt\n")
    for _ in range(400):
        f.write("2\nsaved.txt\n1\nsaved.msp\n1\nsaved.png\n")
    f.write("^\nQ\n")

failures = []
runs = 0
for number in (signal.SIGTERM, signal.SIGINT):
    for delay in (0.05, 0.1, 0.15, 0.2, 0.3, 0.4, 0.5, 0.7, 0.9, 1.2):
        p = subprocess.Popen([zembra, "chart.txt", "keys.txt"], cwd=work, env=env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        time.sleep(delay)
        p.send_signal(number)
        status = p.wait(timeout=60)
        runs += 1
        left = [n for n in os.listdir(work) if n.startswith(".zembra-")]
        if status != -number:
            failures.append("%s after %.2f s: status %d" % (number.name, delay, status))
        if left:
            failures.append("%s after %.2f s left %s" % (number.name, delay, left))
            for n in left:
                os.unlink(os.path.join(work, n))
        saved = os.path.join(work, "saved.txt")
        if os.path.exists(saved):
            text = open(saved).read()
            if not text.endswith("THREED:OFF\n"):
                failures.append("%s after %.2f s: saved.txt is cut short" % (number.name, delay))
        msp = os.path.join(work, "saved.msp")
        if os.path.exists(msp) and os.path.getsize(msp) != 31352:
            failures.append("%s after %.2f s: saved.msp is %d bytes" %
                            (number.name, delay, os.path.getsize(msp)))

subprocess.run(["rm", "-rf", work])
for f in failures:
    print("FAILED:", f)
print("%d runs, %d failed" % (runs, len(failures)))
sys.exit(1 if failures else 0)
