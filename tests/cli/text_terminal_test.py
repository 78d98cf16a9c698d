"""--text with standard output a terminal (a pseudo-terminal of a set size): the text
picture is as wide as the terminal, --width still sets it, and nothing printed holds
an escape byte."""
import fcntl
import os
import pty
import select
import struct
import subprocess
import sys
import termios

zembra, source = sys.argv[1], sys.argv[2]
chart = os.path.join(source, "examples", "sales_by_region.txt")
env = {k: v for k, v in os.environ.items() if k not in ("FG_DISPLAY", "DISPLAY")}


def run_in_terminal(columns, *args):
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, columns, 0, 0))
    attributes = termios.tcgetattr(slave)
    attributes[1] &= ~termios.OPOST  # the bytes as written, no \r added
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    p = subprocess.Popen([zembra, *args], stdin=subprocess.DEVNULL, stdout=slave,
                         stderr=subprocess.PIPE, env=env)
    os.close(slave)
    out = b""
    while True:
        ready, _, _ = select.select([master], [], [], 30)
        assert ready, "no output in 30 s"
        try:
            data = os.read(master, 65536)
        except OSError:  # the terminal closed with the program
            break
        if not data:
            break
        out += data
    assert p.wait(timeout=30) == 0, p.stderr.read()
    os.close(master)
    return out


def widest(out):
    return max(len(line) for line in out.decode("utf-8").split("\n"))


checked = 0
for columns, args, expected in ((120, ["--text", chart], 120),
                                (100, ["--text", "--width=60", chart], 60),
                                (10, ["--text", chart], 20)):
    out = run_in_terminal(columns, *args)
    assert b"\x1b" not in out, out[:200]
    assert out.endswith(b"\n"), out[-40:]
    assert expected * 3 // 4 <= widest(out) <= expected, (columns, args, widest(out))
    checked += 1
# The same picture as with --width of the terminal's width, written to a pipe.
piped = subprocess.run([zembra, "--text", "--width=120", chart], capture_output=True, env=env)
assert run_in_terminal(120, "--text", chart) == piped.stdout
checked += 1
print("%d passed, 0 failed" % checked)
