"""The gallery pictures are what the program draws now: each example is rendered
again and compared pixel for pixel with its committed picture (SVG pictures byte for
byte)."""
import glob
import os
import subprocess
import sys
import tempfile

from PIL import Image

zembra, source = sys.argv[1], sys.argv[2]
charts = [(c, os.path.splitext(os.path.basename(c))[0], "RAM")
          for c in sorted(glob.glob(os.path.join(source, "examples", "*.txt")))]
assert charts, "no examples"
# Examples drawn again at larger display sizes.
for line in open(os.path.join(source, "docs", "gallery", "sizes.txt")):
    if line.strip() and not line.startswith("#"):
        example, size = line.split()
        charts.append((os.path.join(source, "examples", example + ".txt"),
                       example + "_" + size, "RAM:" + size))
failed = []
with tempfile.TemporaryDirectory() as tmp:
    for chart, name, display in charts:
        committed = os.path.join(source, "docs", "gallery", name + ".png")
        fresh = os.path.join(tmp, name + ".png")
        r = subprocess.run([zembra, chart, fresh], env=dict(os.environ, FG_DISPLAY=display),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        if r.returncode != 0 or r.stdout:
            failed.append("%s: exit %d %r" % (name, r.returncode, r.stdout))
            continue
        if not os.path.exists(committed):
            failed.append("%s: no committed picture (run tools/make-gallery.sh)" % name)
            continue
        a, b = Image.open(committed), Image.open(fresh)
        if a.size != b.size or a.tobytes() != b.tobytes():
            pa, pb = a.convert("1").load(), b.convert("1").load()
            diff = [(x, y) for y in range(min(a.size[1], b.size[1]))
                    for x in range(min(a.size[0], b.size[0])) if pa[x, y] != pb[x, y]]
            failed.append("%s: %d pixels differ, first at %s (top-left origin); "
                          "look at both, then run tools/make-gallery.sh" %
                          (name, len(diff), diff[:1]))
    # SVG pictures in the gallery: the same text as a fresh one.
    vectors = [line.strip() for line in open(os.path.join(source, "docs", "gallery", "vector.txt"))
               if line.strip() and not line.startswith("#")]
    for name in vectors:
        charts.append((name, name + ".svg", "RAM"))
        committed = os.path.join(source, "docs", "gallery", name + ".svg")
        fresh = os.path.join(tmp, name + ".svg")
        r = subprocess.run([zembra, os.path.join(source, "examples", name + ".txt"), fresh],
                           env=dict(os.environ, FG_DISPLAY="RAM"), stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=60)
        if r.returncode != 0 or r.stdout:
            failed.append("%s.svg: exit %d %r" % (name, r.returncode, r.stdout))
        elif not os.path.exists(committed):
            failed.append("%s.svg: no committed picture (run tools/make-gallery.sh)" % name)
        elif open(committed, "rb").read() != open(fresh, "rb").read():
            failed.append("%s.svg differs from a fresh one; look at both, then run "
                          "tools/make-gallery.sh" % name)
for f in failed:
    print(f)
print("%d passed, %d failed" % (len(charts) - len(failed), len(failed)))
sys.exit(1 if failed else 0)
