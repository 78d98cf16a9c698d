"""The manual page renders without warnings and installs with the program."""
import os
import subprocess
import sys
import tempfile

zembra, source = sys.argv[1], sys.argv[2]
page = os.path.join(source, "docs", "zembra.1")
r = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                   env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0"), timeout=60)
assert r.returncode == 0, r.stderr
assert r.stderr.strip() == "", "man warnings:\n" + r.stderr
assert "ZEMBRA" in r.stdout.upper()

# Every example the page names is a file that exists.
import re
named = set(re.findall(r"examples/([A-Za-z0-9_.-]+\.txt)", open(page).read()))
assert named, "the page names no example"
missing = [n for n in named if not os.path.isfile(os.path.join(source, "examples", n))]
assert not missing, "the manual names examples that do not exist: %s" % missing

build = os.path.dirname(zembra)
with tempfile.TemporaryDirectory() as prefix:
    r = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                       capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stdout + r.stderr
    assert os.access(os.path.join(prefix, "bin", "zembra"), os.X_OK)
    assert os.path.isfile(os.path.join(prefix, "share", "man", "man1", "zembra.1.gz"))
print("3 passed, 0 failed")
