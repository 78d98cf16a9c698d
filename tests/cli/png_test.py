"""A batch run to .png gives exactly the pixels of the .msp of the same chart,
read back with an independent reader (PIL)."""
import os
import subprocess
import sys
import tempfile

from PIL import Image

zembra, source = sys.argv[1], sys.argv[2]
chart = os.path.join(source, "tests", "fixtures", "region.txt")
env = dict(os.environ, FG_DISPLAY="RAM")
with tempfile.TemporaryDirectory() as tmp:
    msp = os.path.join(tmp, "chart.msp")
    png = os.path.join(tmp, "Chart.PNG")
    for out in (msp, png):
        r = subprocess.run([zembra, chart, out], env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=60)
        assert r.returncode == 0, (out, r.stdout, r.stderr)
    a = Image.open(msp).convert("1")
    b = Image.open(png)
    assert b.format == "PNG" and b.mode == "1", (b.format, b.mode)
    assert a.size == b.size == (720, 348), (a.size, b.size)
    pa, pb = list(a.getdata()), list(b.getdata())
    diff = [i for i in range(len(pa)) if pa[i] != pb[i]]
    assert not diff, "%d pixels differ, first at %s" % (len(diff), divmod(diff[0], 720)[::-1])
    assert pa.count(0) > 500, "the chart drew almost nothing"
print("1 passed, 0 failed")
