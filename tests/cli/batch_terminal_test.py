"""On a terminal whose keyboard never types: a batch run that meets a fatal error
ends by itself with status 1 and the message, while an interactive run of the same
chart still waits for its key (so a person can read the message)."""
import os
import pty
import select
import sys
import tempfile
import time

zembra, source = os.path.abspath(sys.argv[1]), sys.argv[2]
failures = []
checks = 0


def start(args, cwd):
    """Runs zembra on a fresh pseudo-terminal; returns (pid, master fd)."""
    pid, master = pty.fork()
    if pid == 0:
        try:
            os.chdir(cwd)
            os.execve(zembra, [zembra] + args, dict(os.environ, FG_DISPLAY="RAM"))
        finally:
            os._exit(127)
    return pid, master


def drain(master, seconds, until=None):
    """Everything the program printed within `seconds` (or until it closed, or once
    the output ends with `until`)."""
    out = b""
    end = time.monotonic() + seconds
    while time.monotonic() < end and not (until and out.replace(b"\a", b"").endswith(until)):
        ready, _, _ = select.select([master], [], [], max(0.0, end - time.monotonic()))
        if not ready:
            break
        try:
            data = os.read(master, 4096)
        except OSError:
            break
        if not data:
            break
        out += data
    return out


def wait_exit(pid, seconds):
    """The exit status, or None while still running after `seconds`."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        time.sleep(0.02)
    return None


def check(name, condition, detail=""):
    global checks
    checks += 1
    if not condition:
        failures.append(f"{name}: {detail}")


with tempfile.TemporaryDirectory() as tmp:
    with open(os.path.join(tmp, "bad.txt"), "w") as f:
        f.write("PARMS:V\nTITLEG:Region\nTITLEG:North\n1,2\n")
    expected = (b"Fatal error in ZEMBRA\r\n\r\nToo many values in a row\r\n"
                b"at line 4 of bad.txt\r\n")

    # A run that waits for a key never ends by itself; the generous bound keeps a
    # slow start on a busy machine from counting as waiting.
    for picture in ("out.png", "out.msp"):
        pid, master = start(["bad.txt", picture], tmp)
        status = wait_exit(pid, 10.0)
        text = drain(master, 2.0, expected).replace(b"\a", b"")
        os.close(master)
        if status is None:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
        check(f"batch {picture} ends by itself", status == 1, f"status {status}")
        check(f"batch {picture} message", text == expected, repr(text))
        check(f"batch {picture} writes nothing", not os.path.exists(os.path.join(tmp, picture)))

    pid, master = start(["bad.txt"], tmp)
    text = drain(master, 15.0, expected).replace(b"\a", b"")
    status = wait_exit(pid, 1.0)
    check("interactive still waits", status is None, f"ended with {status}")
    check("interactive message", text == expected, repr(text))
    os.write(master, b"x")
    status = wait_exit(pid, 5.0)
    check("interactive ends after a key", status == 1, f"status {status}")
    if status is None:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
    os.close(master)

for f in failures:
    print("FAILED", f)
print(f"{checks - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
