"""A batch PNG picture carries the chart's description (an iTXt chunk keyed
"Description") equal, byte for byte, to what --describe prints, and its main title (a
"Title" chunk), read back with an independent reader (PIL); its pixels are those of
the MSP picture of the same chart."""
import glob
import os
import subprocess
import sys
import tempfile

from PIL import Image

zembra, source = sys.argv[1], sys.argv[2]
env = dict(os.environ, FG_DISPLAY="RAM")


def run(*args, cwd=None):
    r = subprocess.run([zembra, *args], env=env, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=60, cwd=cwd)
    assert r.returncode == 0, (args, r.stdout, r.stderr)
    return r.stdout


def chunks(path):
    """The PNG's chunk types in file order, read straight from the bytes."""
    data = open(path, "rb").read()
    at, types = 8, []
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        types.append(data[at + 4:at + 8].decode("ascii"))
        at += 12 + length
    return types


checked = 0
with tempfile.TemporaryDirectory() as tmp:
    charts = sorted(glob.glob(os.path.join(source, "examples", "*.txt")))
    assert len(charts) >= 5, charts
    for chart in charts:
        png = os.path.join(tmp, "chart.png")
        msp = os.path.join(tmp, "chart.msp")
        run(chart, png)
        run(chart, msp)
        described = run("--describe", chart).decode("utf-8")
        image = Image.open(png)
        text = image.text
        assert text.get("Description") == described, (chart, text.get("Description"))
        titles = [line.split(": ", 1)[1] for line in described.splitlines()
                  if line.startswith(("Title: ", "Second title line: "))]
        assert text.get("Title") == "\n".join(titles), (chart, text.get("Title"), titles)
        assert chunks(png).count("iTXt") == 2, chunks(png)
        assert list(image.convert("1").getdata()) == list(Image.open(msp).convert("1").getdata()), chart
        checked += 1

    # A chart that shows no title has no Title chunk; the description is still there.
    plain = os.path.join(tmp, "plain.txt")
    with open(plain, "w") as f:
        f.write("PARMS:V\nTITLE:Hidden\nTITLEG:G\nTITLEG:a\nMAINTITLE:OFF\n3:R\n")
    run(plain, os.path.join(tmp, "plain.png"))
    text = Image.open(os.path.join(tmp, "plain.png")).text
    assert "Title" not in text, text
    assert text["Description"] == run("--describe", plain).decode("utf-8"), text
    checked += 1

print("%d passed, 0 failed" % checked)
