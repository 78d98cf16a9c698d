#!/usr/bin/python3
"""Signals and hostile answers at set moments of an interactive run on a pseudo-terminal
this test plays. Signals:
whatever the moment, the terminal is given back (its modes as they were, the normal
screen and the cursor shown) and the run ends as the signal says; Ctrl-Z stops the
program with the terminal given back and a continue takes it over again and shows the
picture anew. Answers (long reports, bytes after the last answer, endless openings,
absurd sizes): the chart shows at once, no answer byte is a key. Runs the program in a
job of its own, as a shell with job control does.

Usage: signals_terminal_test.py <zembra binary> <source dir>
"""
import fcntl
import os
import select
import signal
import subprocess
import sys
import termios
import time

zembra, source = os.path.abspath(sys.argv[1]), sys.argv[2]
chart = os.path.join(source, "examples", "sales_by_region.txt")
env = {k: v for k, v in os.environ.items()
       if k not in ("FG_DISPLAY", "DISPLAY", "WAYLAND_DISPLAY", "ZEMBRA_TERMINAL")}
env.update(LANG="C.UTF-8", FG_DISPLAY="TERM")

# The job-control shell: leads a session on the terminal, starts the program as the
# foreground job, reports on its first descriptor ("pid N", "stopped", "exit N",
# "signal N") and on "cont" from its second gives the terminal back to the stopped job and continues it.
SHELL = r"""
import os, signal, sys
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
events = os.fdopen(int(sys.argv[1]), "w", buffering=1)
commands = os.fdopen(int(sys.argv[2]))
pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    # The job takes the terminal itself too (as a shell's child does), so it never
    # touches the terminal from the background before the shell has handed it over.
    os.tcsetpgrp(0, os.getpid())
    for s in (signal.SIGTTOU, signal.SIGPIPE):  # as a shell starts a program
        signal.signal(s, signal.SIG_DFL)
    events.close()
    commands.close()
    os.execv(sys.argv[3], sys.argv[3:])
try:
    os.setpgid(pid, pid)
except PermissionError:  # the job has already made its group and started
    pass
os.tcsetpgrp(0, pid)
events.write("pid %d\n" % pid)
while True:
    _, status = os.waitpid(pid, os.WUNTRACED)
    if os.WIFSTOPPED(status):
        os.tcsetpgrp(0, os.getpgrp())
        events.write("stopped\n")
        commands.readline()
        os.tcsetpgrp(0, pid)
        os.kill(pid, signal.SIGCONT)
        continue
    if os.WIFSIGNALED(status):
        events.write("signal %d\n" % os.WTERMSIG(status))
    else:
        events.write("exit %d\n" % os.WEXITSTATUS(status))
    break
"""


class Terminal:
    """A pseudo-terminal of 100 x 40 characters (no pixel size) running one job."""

    def __init__(self, *args):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, b"\x28\x00\x64\x00\x00\x00\x00\x00")
        self.modes = termios.tcgetattr(self.slave)
        events_r, events_w = os.pipe()
        commands_r, self.commands = os.pipe()

        def child():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.shell = subprocess.Popen(
            [sys.executable, "-c", SHELL, str(events_w), str(commands_r), zembra, *args], stdin=self.slave, stdout=self.slave,
            stderr=self.slave, env=env, preexec_fn=child, pass_fds=(events_w, commands_r))
        os.close(events_w)
        os.close(commands_r)
        self.events = os.fdopen(events_r)
        self.output = b""
        first = self.event()
        assert first.startswith("pid "), (first, self.read(1), self.output)
        self.pid = int(first.split()[1])

    def event(self, seconds=20):
        ready, _, _ = select.select([self.events], [], [], seconds)
        assert ready, "no word from the job in %d s" % seconds
        return self.events.readline().strip()

    def read(self, seconds=0.3):
        """Reads what the program writes, until it is quiet for `seconds`."""
        while True:
            ready, _, _ = select.select([self.master], [], [], seconds)
            if not ready:
                return
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            self.output += data

    def wait_for(self, text, seconds=20):
        deadline = time.time() + seconds
        while text not in self.output:
            assert time.time() < deadline, "never saw %r" % text
            self.read(0.05)

    def type(self, data):
        os.write(self.master, data)

    def is_raw(self):
        return not termios.tcgetattr(self.slave)[3] & termios.ICANON

    def given_back(self, since=0):
        """The modes as they were, and the screen put back after it was taken."""
        out = self.output[since:]
        modes = termios.tcgetattr(self.slave)
        return (modes[:6] == self.modes[:6] and
                out.rfind(b"\x1b[?1049l") > out.rfind(b"\x1b[?1049h") and
                out.rfind(b"\x1b[?25h") > out.rfind(b"\x1b[?25l"))

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        try:
            os.write(self.commands, b"cont\n")  # a shell waiting over a stopped job
        except OSError:
            pass
        self.shell.wait(timeout=20)
        for fd in (self.master, self.slave, self.commands):
            os.close(fd)
        self.events.close()


QUERIES_SENT = b"\x1b[c"             # the last start-up query: the program now waits
SHOWN = b"Files"                      # the command bar of the text form is on the screen
failures = []


def scenario(name, moment, action, ending):
    """Runs the chart, does `action` at `moment` and checks how the run ended."""
    t = Terminal(chart)
    try:
        t.wait_for(QUERIES_SENT if moment == "answer wait" else SHOWN)
        if moment != "answer wait":
            t.read()
        action(t)
        got = t.event()
        t.read()
        if got != ending:
            failures.append("%s: ended with %r, not %r" % (name, got, ending))
        elif not t.given_back():
            failures.append("%s: terminal not given back (raw %s, output ends %r)" %
                            (name, t.is_raw(), t.output[-60:]))
    finally:
        t.close()


def send(number):
    return lambda t: os.kill(t.pid, number)


def typed(data):
    return lambda t: t.type(data)


# (name, moment, what happens, how the run must end)
SCENARIOS = [
    ("SIGINT while waiting for answers", "answer wait", send(signal.SIGINT), "signal 2"),
    ("SIGTERM while waiting for answers", "answer wait", send(signal.SIGTERM), "signal 15"),
    ("SIGHUP while waiting for answers", "answer wait", send(signal.SIGHUP), "signal 1"),
    ("SIGQUIT while waiting for answers", "answer wait", send(signal.SIGQUIT), "exit 131"),
    ("Ctrl-C at the menu", "menu", typed(b"\x03"), "signal 2"),
    ("Ctrl-\\ at the menu", "menu", typed(b"\x1c"), "exit 131"),
    ("SIGPIPE at the menu", "menu", send(signal.SIGPIPE), "signal 13"),
    ("SIGTERM at a prompt", "menu", lambda t: (t.type(b"F2"), time.sleep(0.3),
                                               os.kill(t.pid, signal.SIGTERM)), "signal 15"),
    ("SIGHUP in a sub-menu", "menu", lambda t: (t.type(b"A"), time.sleep(0.3),
                                                os.kill(t.pid, signal.SIGHUP)), "signal 1"),
    ("Q at the menu", "menu", typed(b"Q"), "exit 0"),
]

for case in SCENARIOS:
    print(case[0], flush=True)
    scenario(*case)


def stop_and_continue(moment):
    """Ctrl-Z gives the terminal back and stops; continuing takes it over again and
    shows the whole picture anew; Q then ends the run as usual."""
    t = Terminal(chart)
    try:
        if moment == "answer wait":
            t.wait_for(QUERIES_SENT)
        else:
            t.wait_for(SHOWN)
            t.read()
        t.type(b"\x1a")
        got = t.event()
        t.read()
        if got != "stopped":
            failures.append("Ctrl-Z (%s): %r instead of a stop" % (moment, got))
            return
        if not t.given_back():
            failures.append("Ctrl-Z (%s): terminal not given back when stopped" % moment)
        since = len(t.output)
        os.write(t.commands, b"cont\n")
        t.wait_for(SHOWN, 10)
        t.read()
        again = t.output[since:]
        if not (t.is_raw() and b"\x1b[?1049h" in again and b"\x1b[?25l" in again):
            failures.append("continue (%s): terminal not taken over again: %r" %
                            (moment, again[:80]))
        t.type(b"Q")
        got = t.event()
        t.read()
        if got != "exit 0" or not t.given_back(since):
            failures.append("Q after continuing (%s): %r, given back %s" %
                            (moment, got, t.given_back(since)))
    finally:
        t.close()


for moment in ("menu", "answer wait"):
    print("Ctrl-Z at the %s" % moment, flush=True)
    stop_and_continue(moment)


KITTY_SHOWN = b"\x1b_Ga=T"


def hostile_answers(name, answer, shown=SHOWN, seconds=5):
    """A terminal answering with `answer`: the chart is shown within `seconds`, no
    byte of the answer is taken for a key (no menu opens, the run goes on), and Q then
    ends the run with the terminal given back."""
    t = Terminal(chart)
    try:
        t.wait_for(QUERIES_SENT)
        since = len(t.output)
        started = time.time()
        t.type(answer)
        deadline = time.time() + 20
        while shown not in t.output[since:]:
            assert time.time() < deadline, "%s: never shown" % name
            t.read(0.05)
        took = time.time() - started
        t.read(0.5)
        if took > seconds:
            failures.append("%s: %.1f s before the chart showed" % (name, took))
        if len(t.output) - since > 20 * 1000 * 1000:
            failures.append("%s: %d bytes sent" % (name, len(t.output) - since))
        if b"Toggle X axis" in t.output[since:]:
            failures.append("%s: the answer opened the axes menu" % name)
        t.type(b"Q")
        got = t.event()
        t.read()
        if got != "exit 0" or not t.given_back():
            failures.append("%s: Q ended it with %r, given back %s" % (name, got, t.given_back()))
    finally:
        t.close()


DA1 = b"\x1b[?62;22c"
KITTY_OK = b"\x1b_Gi=31;OK\x1b\\"
ANSWERS = [
    ("600 bytes of a DCS before the attributes", b"\x1bP" + b"q" * 600 + b"\x1b\\" + DA1),
    ("600 bytes of an unterminated DCS", b"\x1bP" + b"Q" * 600),
    ("600 A after the attributes", DA1 + b"A" * 600),
    ("600 KB of unterminated graphics openings", b"\x1b_G" * 200000 + DA1),
    ("a pixel size of 100000 x 100000", KITTY_OK + b"\x1b[4;100000;100000t" + DA1, KITTY_SHOWN),
    ("a pixel size of 2147483647 squared", KITTY_OK + b"\x1b[4;2147483647;2147483647t" + DA1, KITTY_SHOWN),
    ("a pixel size of 99999999999999999999", KITTY_OK + b"\x1b[4;99999999999999999999;9t" + DA1, KITTY_SHOWN),
]
for case in ANSWERS:
    print(case[0], flush=True)
    hostile_answers(*case)


def reports_at_the_menu(name, report):
    """A report arriving once the chart is shown (a late answer, a paste of one): read
    whole as one key that does nothing, however long; no byte of it is a command."""
    t = Terminal(chart)
    try:
        t.wait_for(SHOWN)
        t.read()
        since = len(t.output)
        t.type(report)
        t.read(1.0)
        ready, _, _ = select.select([t.events], [], [], 0)
        if ready:
            failures.append("%s: the run ended: %r" % (name, t.event()))
            return
        if b"Toggle X axis" in t.output[since:]:
            failures.append("%s: the report opened the axes menu" % name)
        t.type(b"Q")
        got = t.event()
        if got != "exit 0":
            failures.append("%s: Q ended it with %r" % (name, got))
    finally:
        t.close()


REPORTS = [
    ("a DCS of 600 Q", b"\x1bP" + b"Q" * 600 + b"\x1b\\"),
    ("an OSC of 600 A ended by BEL", b"\x1b]" + b"A" * 600 + b"\x07"),
    ("a control sequence of 600 digits", b"\x1b[" + b"1" * 600 + b"A"),
    ("a graphics answer of 600 A", b"\x1b_G" + b"A" * 600 + b"\x1b\\"),
]
for case in REPORTS:
    print(case[0], flush=True)
    reports_at_the_menu(*case)


def huge_window():
    """65535 x 65535 pixels from the system's window size: a bounded picture, at once."""
    global env
    saved = env
    env = dict(env, ZEMBRA_TERMINAL="kitty")
    try:
        t = Terminal(chart)
    finally:
        env = saved
    try:
        fcntl.ioctl(t.slave, termios.TIOCSWINSZ, b"\x28\x00\x64\x00\xff\xff\xff\xff")
        started = time.time()
        t.wait_for(KITTY_SHOWN, 20)
        t.read(1.0)
        if time.time() - started > 8:
            failures.append("65535 x 65535: %.1f s before the picture" % (time.time() - started))
        if len(t.output) > 4096 * 4096:
            failures.append("65535 x 65535: %d bytes sent" % len(t.output))
        t.type(b"Q")
        got = t.event()
        if got != "exit 0":
            failures.append("65535 x 65535: ended with %r" % got)
    finally:
        t.close()


huge_window()

for f in failures:
    print("FAILED:", f)
total = len(SCENARIOS) + len(ANSWERS) + len(REPORTS) + 3
print("%d passed, %d failed" % (total - len(failures), len(failures)))
sys.exit(1 if failures else 0)
