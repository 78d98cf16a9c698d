"""SVG and PDF pictures: for every example chart and a table of variants, the SVG is
well-formed XML and the PDF opens; each, rasterised at the picture's size (rsvg-convert,
pdftoppm), agrees with the PNG of the same chart (at least 90% of either's ink lies
within 2 pixels of the other's); the titles are text (SVG <title> and <text>, PDF
Title and pdftotext); other display sizes give pictures of that size; an SVG of a
2000 x 10 bar chart takes at most three times the processor time of its PNG."""
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from PIL import Image, ImageChops, ImageFilter

zembra, source = sys.argv[1], sys.argv[2]
for tool in ("rsvg-convert", "pdftoppm", "pdftotext", "pdfinfo"):
    if not shutil.which(tool):
        print("skipped: %s is not installed (tools/setup.sh installs it)" % tool)
        sys.exit(77)

SVG = "{http://www.w3.org/2000/svg}"
PDF = True
failures = []
passed = 0


def check(condition, what):
    global passed
    if condition:
        passed += 1
    else:
        failures.append(what)
        print("FAILED:", what)


def run(chart_path, out, display="RAM"):
    env = dict(os.environ, FG_DISPLAY=display)
    r = subprocess.run([zembra, "-q", chart_path, out], env=env, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=60)
    return r


def ink(image):
    """The picture's ink as a mask image (255 = ink), transparent parts as paper."""
    if image.mode in ("RGBA", "LA", "P"):
        rgba = image.convert("RGBA")
        paper = Image.new("RGBA", rgba.size, (255, 255, 255, 255))
        paper.alpha_composite(rgba)
        image = paper
    grey = image.convert("L")
    return grey.point(lambda v: 255 if v < 128 else 0)


def near_share(a, b):
    """The share of a's ink pixels within 2 pixels (either way) of b's ink."""
    grown = b.filter(ImageFilter.MaxFilter(5))
    a_count = a.histogram()[255]
    if a_count == 0:
        return 1.0
    both = ImageChops.multiply(a, grown).histogram()[255]
    return both / a_count


def titles_of(chart_text):
    return [line[len("TITLE:"):] for line in chart_text.splitlines()
            if line.startswith("TITLE:")]


def check_pdf(name, pdf, titles, size, tmp):
    """Checks the PDF's page, Title and text; returns its raster's path."""
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, timeout=60)
    check(info.returncode == 0, "%s: pdfinfo failed: %s" % (name, info.stderr))
    m = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info.stdout)
    check(m and (round(float(m.group(1))), round(float(m.group(2)))) == size,
          "%s: PDF page size %s" % (name, m and m.groups()))
    m = re.search(r"^Title:\s*(.*)$", info.stdout, re.M)
    if titles:
        check(m and m.group(1).strip() == titles[0].strip(),
              "%s: PDF Title %r" % (name, m and m.group(1)))
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True,
                          timeout=60).stdout
    for t in titles:
        check(" ".join(t.split()) in " ".join(text.split()),
              "%s: %r not in the PDF's text" % (name, t))
    subprocess.run(["pdftoppm", "-r", "72", "-png", "-singlefile", pdf,
                    os.path.join(tmp, name + "_pdf")], check=True, timeout=60)
    return os.path.join(tmp, name + "_pdf.png")


def compare(name, chart_text, tmp, display="RAM", size=(720, 348), path=None):
    """`path` is the chart's own file when it has one (it may name a data file beside
    it); otherwise the text is written to a file of its own."""
    if path is None:
        path = os.path.join(tmp, name + ".txt")
        with open(path, "w") as f:
            f.write(chart_text)
    png, svg, pdf = (os.path.join(tmp, name + ext) for ext in (".png", ".SVG", ".Pdf"))
    for out in (png, svg, pdf) if PDF else (png, svg):
        r = run(path, out, display)
        check(r.returncode == 0 and r.stderr == b"", "%s: %s exit %d %r" %
              (name, os.path.basename(out), r.returncode, r.stderr))
        if r.returncode != 0:
            return
    reference = ink(Image.open(png))
    check(reference.size == size, "%s: PNG size %s" % (name, reference.size))
    titles = titles_of(chart_text)

    # SVG: well-formed, sized, titled, its titles as text.
    tree = ET.parse(svg)
    root = tree.getroot()
    check(root.tag == SVG + "svg" and root.get("width") == str(size[0]) and
          root.get("height") == str(size[1]), "%s: SVG root %s" % (name, root.attrib))
    title = root.find(SVG + "title")
    check(title is not None and (title.text or "") == (titles[0] if titles else ""),
          "%s: SVG title %r" % (name, title.text if title is not None else None))
    texts = [t.text or "" for t in root.iter(SVG + "text")]
    for t in titles:
        check(t.strip() in texts, "%s: %r not among the SVG texts" % (name, t))
    svg_png = os.path.join(tmp, name + "_svg.png")
    subprocess.run(["rsvg-convert", "-w", str(size[0]), "-h", str(size[1]), svg, "-o", svg_png],
                   check=True, timeout=60)

    rasters = [("SVG", svg_png)]
    if PDF:
        rasters.append(("PDF", check_pdf(name, pdf, titles, size, tmp)))
    for label, raster in rasters:
        picture = ink(Image.open(raster))
        check(picture.size == size, "%s: %s raster size %s" % (name, label, picture.size))
        if picture.size != size:
            continue
        there = near_share(reference, picture)
        back = near_share(picture, reference)
        check(there >= 0.9 and back >= 0.9, "%s: %s agrees with the PNG %.3f / %.3f" %
              (name, label, there, back))
        print("%s %s: %.3f / %.3f" % (name, label, there, back))


def variant(base, replace=None, add=()):
    lines = base.splitlines()
    replace = replace or {}
    out = []
    for line in lines:
        key = line.split(":", 1)[0]
        if key in replace:
            if replace[key] is not None:
                out.append(replace[key])
            continue
        out.append(line)
    # Settings go before the first data line.
    first_data = next(i for i, l in enumerate(out) if re.match(r"^[-\d.,O]", l))
    out[first_data:first_data] = list(add)
    return "\n".join(out) + "\n"


examples = os.path.join(source, "examples")
with tempfile.TemporaryDirectory() as tmp:
    charts = {}
    for f in sorted(os.listdir(examples)):
        if f.endswith(".txt"):
            with open(os.path.join(examples, f)) as fh:
                charts[f[:-4]] = fh.read()
    for name, text in charts.items():
        compare(name, text, tmp, path=os.path.join(examples, name + ".txt"))

    sales = charts["sales_by_region"]
    weather = charts["monthly_weather"]
    cases = {
        "scatter": variant(sales, {"PARMS": "PARMS:S"}),
        "lines": variant(sales, {"PARMS": "PARMS:L"}),
        "lines_3d": variant(sales, {"PARMS": "PARMS:L"}, ["THREED:ON"]),
        "scatter_3d": variant(sales, {"PARMS": "PARMS:S"}, ["THREED:ON"]),
        "bars_3d_hatched": variant(sales, {}, ["THREED:ON", "SHADE:0"]),
        "weather_bars": variant(weather, {"PARMS": "PARMS:V"}),
        "floating_titles": variant(sales, {}, [
            "TITLEF:0.5,0.5,0,Level",
            "TITLEF:0.3,0.4,90,Upward & <rising>",
            "TITLEF:0.6,0.7,180,Turned over",
            "TITLEF:0.8,0.6,270,Downward",
        ]),
        "no_axis_titles": variant(sales, {"TITLEC": None, "TITLEV": None}),
    }
    for k in range(1, 6):
        cases["key_%d" % k] = variant(sales, {"KEYPOS": "KEYPOS:%d" % k})
    for shade in range(0, 11):
        cases["shade_%d" % shade] = variant(sales, {}, ["SHADE:%d" % shade])
        cases["markers_%d" % shade] = variant(sales, {"PARMS": "PARMS:S"}, ["SHADE:%d" % shade])
    for name, text in cases.items():
        compare(name, text, tmp)

    compare("big", sales, tmp, display="RAM:1920x1080", size=(1920, 1080))
    compare("vga", weather, tmp, display="VGA12", size=(640, 480))

    # Time: an SVG of a 2000 x 10 hatched bar chart within three times its PNG's.
    rows = ["PARMS:V", "TITLE:Timing", "TITLEG:Rows"] + ["TITLEG:S%d" % (c + 1) for c in range(10)]
    rows += [",".join(str((r * 7 + c * 13) % 97 + 1) for c in range(10)) for r in range(2000)]
    big_chart = os.path.join(tmp, "timing.txt")
    with open(big_chart, "w") as f:
        f.write("\n".join(rows) + "\n")

    # Processor time (user and system) of the whole run, the least of several: the
    # wall time is mostly the wait for the saved picture's sync, which varies a lot.
    def best_time(out, runs=7):
        best = None
        for _ in range(runs):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            r = run(big_chart, os.path.join(tmp, out))
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            took = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
            assert r.returncode == 0, r.stderr
            best = took if best is None else min(best, took)
        return best

    png_time, svg_time = best_time("timing.png"), best_time("timing.svg")
    check(svg_time <= 3 * png_time,
          "SVG of 2000 x 10 bars %.1f ms, PNG %.1f ms" % (svg_time * 1e3, png_time * 1e3))
    print("2000 x 10 bars: PNG %.1f ms, SVG %.1f ms" % (png_time * 1e3, svg_time * 1e3))

print("%d passed, %d failed" % (passed, len(failures)))
sys.exit(1 if failures else 0)
