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

build = os.path.dirname(zembra)
with tempfile.TemporaryDirectory() as prefix:
    r = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                       capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stdout + r.stderr
    assert os.access(os.path.join(prefix, "bin", "zembra"), os.X_OK)
    assert os.path.isfile(os.path.join(prefix, "share", "man", "man1", "zembra.1"))
print("2 passed, 0 failed")
