#!/usr/bin/python3
"""End-to-end checks of the window device under a virtual X server (Xvfb).

Usage: window_test.py <zembra binary> <source dir>

Runs zembra with FG_DISPLAY unset and DISPLAY on a private Xvfb, types commands into
its window with xdotool and compares screenshots of the window with the MSP file the
same run saved: the window must show exactly the device's pixels, each as a block of
the scale factor, menus included. Skips (exit 77) only when Xvfb cannot be started.
"""

import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops

from xvfb_support import CHART, check, failures, grab, start_xvfb, stop_xvfb, xdotool

# The exit status CTest counts as a skipped test (SKIP_RETURN_CODE).
SKIPPED = 77

ZEMBRA = os.path.abspath(sys.argv[1])
WORK = tempfile.mkdtemp(prefix="zembra-window-")
# 1300 x 1000 holds the 640 x 480 picture twice over, so the window is scaled by 2.
SCREEN = (1300, 1000)
SCALE = 2

# SDL's session bus connection stays allocated until exit; it is not ours to free.
LEAK_SUPPRESSIONS = "leak:libdbus-1.so\n"

def zembra_env(display, fg_display=None):
    env = {k: v for k, v in os.environ.items()
           if k not in ("FG_DISPLAY", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    if display:
        env["DISPLAY"] = display
    if fg_display:
        env["FG_DISPLAY"] = fg_display
    suppressions = os.path.join(WORK, "lsan.supp")
    with open(suppressions, "w") as f:
        f.write(LEAK_SUPPRESSIONS)
    env["LSAN_OPTIONS"] = (env.get("LSAN_OPTIONS", "") + ":suppressions=" + suppressions).lstrip(":")
    return env


def start_zembra(display, *args):
    return subprocess.Popen([ZEMBRA, "chart.txt", *args], cwd=WORK, env=zembra_env(display),
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)


def wait_for_window(display, proc):
    """The id of zembra's window once it is mapped, or None if zembra ended first."""
    deadline = time.time() + 20
    while time.time() < deadline:
        if proc.poll() is not None:
            return None
        # This run's own window: one left by an earlier run may not be gone yet.
        found = xdotool(display, "search", "--onlyvisible", "--pid", str(proc.pid), "--name",
                        "^ZEMBRA$").stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    return None


def window_geometry(display, window):
    out = xdotool(display, "getwindowgeometry", "--shell", window).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def screenshot(display, geometry):
    x, y, w, h = geometry
    return grab(display, (x, y, x + w, y + h))


def load_msp(path):
    """The MSP picture as an image: white where drawn, black elsewhere."""
    with open(path, "rb") as f:
        data = f.read()
    width = data[4] | data[5] << 8
    height = data[6] | data[7] << 8
    row_bytes = (width + 7) // 8
    body = data[32:32 + row_bytes * height]
    image = Image.frombytes("1", (width, height), body, "raw", "1;I", row_bytes)
    return image.convert("L")  # the file keeps 1 for background: inverted by "1;I"


def wait_for_picture(display, geometry, matches, seconds=15):
    """Screenshots until `matches(shot)` holds; the last shot."""
    deadline = time.time() + seconds
    while True:
        shot = screenshot(display, geometry)
        if matches(shot) or time.time() > deadline:
            return shot
        time.sleep(0.2)


def keep(image, name):
    path = os.path.join(WORK, name)
    image.save(path)
    return path


def end(proc, seconds=15):
    try:
        out, _ = proc.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, _ = proc.communicate()
        return None, out.decode(errors="replace")
    return proc.returncode, out.decode(errors="replace")


def test_window_shows_the_device_pixels(display):
    proc = start_zembra(display)
    window = wait_for_window(display, proc)
    if not check(window is not None, "no window appeared"):
        print(end(proc, 1)[1])
        return
    geometry = window_geometry(display, window)
    check(geometry[2:] == (640 * SCALE, 480 * SCALE),
          "window is %dx%d, expected 640x480 scaled by %d" % (geometry[2], geometry[3], SCALE))
    xdotool(display, "windowfocus", "--sync", window)

    # Hide the command bar, switch to 3-D, save the picture through the files menu
    # (no menu is on the screen while it is written), leave the files menu.
    xdotool(display, "type", "--delay", "40", "m3f1out.msp")
    xdotool(display, "key", "--delay", "40", "Return", "Return")
    msp = os.path.join(WORK, "out.msp")
    deadline = time.time() + 15
    while not os.path.exists(msp) and time.time() < deadline and proc.poll() is None:
        time.sleep(0.1)
    if not check(os.path.exists(msp), "the files menu saved no MSP file"):
        proc.kill()
        print(end(proc, 1)[1])
        return
    time.sleep(0.2)  # the rename is the last step of the save
    saved = load_msp(msp)
    check(saved.size == (640, 480), "MSP is %dx%d, expected 640x480" % saved.size)
    check(saved.getbbox() is not None, "the saved picture is empty")
    expected = saved.resize((saved.width * SCALE, saved.height * SCALE), Image.NEAREST)

    # The redrawn chart without menus: exactly the saved pixels.
    shot = wait_for_picture(display, geometry,
                            lambda s: ImageChops.difference(s, expected).getbbox() is None)
    diff = ImageChops.difference(shot, expected).getbbox()
    if not check(diff is None, "window differs from the saved picture in %s" % (diff,)):
        print("  window:", keep(shot, "window.png"), " saved:", keep(expected, "saved.png"))

    # The command bar back on: only its box (columns 10 to 70, rows 0 to 6 of the
    # 8 x 16 cells, counted from the bottom) differs, and it does.
    xdotool(display, "type", "m")
    cw, ch = 8 * SCALE, 16 * SCALE
    bar = (10 * cw, (30 - 6) * ch - SCALE, 70 * cw + SCALE, 30 * ch)

    def menu_only(s):
        d = ImageChops.difference(s, expected).getbbox()
        return d is not None and d[0] >= bar[0] and d[1] >= bar[1] and d[2] <= bar[2] and d[3] <= bar[3]

    shot = wait_for_picture(display, geometry, menu_only)
    if not check(menu_only(shot), "with the command bar shown the window differs in %s, expected "
                 "only inside %s" % (ImageChops.difference(shot, expected).getbbox(), bar)):
        print("  window:", keep(shot, "window_menu.png"))
    # Each device pixel is one solid block of the scale factor.
    small = shot.resize((640, 480), Image.NEAREST)
    check(ImageChops.difference(small.resize(shot.size, Image.NEAREST), shot).getbbox() is None,
          "window pixels are not whole %dx%d blocks" % (SCALE, SCALE))

    xdotool(display, "type", "q")
    status, out = end(proc)
    check(status == 0, "Q ended the run with status %s: %s" % (status, out))


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def ask_window_to_close(display, window):
    """What a window manager's close button sends: WM_DELETE_WINDOW."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(window)
    event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(event))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def test_closing_the_window_ends_the_run(display):
    proc = start_zembra(display)
    window = wait_for_window(display, proc)
    if not check(window is not None, "no window appeared"):
        print(end(proc, 1)[1])
        return
    ask_window_to_close(display, window)
    status, out = end(proc)
    check(status == 0, "closing the window ended the run with status %s: %s" % (status, out))


def saved_pictures():
    """The batch run's MSP file (named out.msp in some letter case)."""
    return [os.path.join(WORK, n) for n in os.listdir(WORK) if n.lower() == "out.msp"]


def test_standard_input_keys_count_while_the_window_waits(display):
    # Keys that arrive on standard input are taken even though the window is open.
    proc = subprocess.Popen([ZEMBRA, "chart.txt"], cwd=WORK, env=zembra_env(display),
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    window = wait_for_window(display, proc)
    check(window is not None, "no window appeared")
    proc.stdin.write(b"3q")
    proc.stdin.flush()
    status, out = end(proc)
    check(status == 0, "Q on standard input ended the run with status %s: %s" % (status, out))


def test_named_modes_set_the_surface(display):
    # A batch run shows the chart in a window of the named mode and saves its pixels.
    for name, size in [("herc", (720, 348)), ("VESA5", (1024, 768)), ("Vga13", (320, 200)),
                       ("NOSUCHBOARD", (640, 480))]:
        for old in saved_pictures():
            os.remove(old)
        proc = subprocess.Popen([ZEMBRA, "chart.txt", "out.msp"], cwd=WORK,
                                env=zembra_env(display, name), stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        status, out = end(proc)
        pictures = saved_pictures()
        if check(status == 0 and len(pictures) == 1,
                 "FG_DISPLAY=%s batch run: status %s, %s, saved %s" % (name, status, out, pictures)):
            got = load_msp(pictures[0]).size
            check(got == size, "FG_DISPLAY=%s gives %dx%d, expected %dx%d" % ((name,) + got + size))


def test_watch_redraws_the_window(display):
    # zembra --watch in a window: a save of the chart file is drawn in the window, pixel
    # for pixel as a batch run of the new text at the window's size draws it.
    chart = os.path.join(WORK, "watched.txt")
    with open(chart, "w") as f:
        f.write(CHART)
    proc = subprocess.Popen([ZEMBRA, "--watch", "watched.txt"], cwd=WORK,
                            env=zembra_env(display), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    window = wait_for_window(display, proc)
    if not check(window is not None, "watch: no window appeared"):
        print(end(proc, 1)[1])
        return
    geometry = window_geometry(display, window)
    xdotool(display, "windowfocus", "--sync", window)
    xdotool(display, "type", "m")  # the command bar off: the chart alone
    text = CHART.replace("Sales by region", "Saved in the editor").replace("10,12", "4,12")
    batch = os.path.join(WORK, "watched.msp")
    subprocess.run([ZEMBRA, "-", batch], cwd=WORK, env=zembra_env(None, "VGA12"), input=text.encode(),
                   capture_output=True, timeout=60)
    saved = load_msp(batch)
    expected = saved.resize((saved.width * SCALE, saved.height * SCALE), Image.NEAREST)
    time.sleep(0.3)
    with open(chart, "w") as f:
        f.write(text)
    shot = wait_for_picture(display, geometry,
                            lambda s: ImageChops.difference(s, expected).getbbox() is None)
    diff = ImageChops.difference(shot, expected).getbbox()
    if not check(diff is None, "watch: the window differs from the saved text's picture in %s" %
                 (diff,)):
        print("  window:", keep(shot, "watch_window.png"), " batch:", keep(expected, "watch.png"))
    xdotool(display, "type", "q")
    status, out = end(proc)
    check(status == 0, "watch: Q ended the run with status %s: %s" % (status, out))


def test_no_window_system_prints_the_help_text():
    # A known mode with no window system to show it, and nothing set at all.
    for fg_display in ["EGAECD", None]:
        proc = subprocess.run([ZEMBRA, "chart.txt"], cwd=WORK, env=zembra_env(None, fg_display),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        out = proc.stdout.decode(errors="replace")
        check(proc.returncode == 1 and "Unable to initialize graphics display device." in out,
              "FG_DISPLAY=%s without DISPLAY: status %d, output %r" % (fg_display, proc.returncode, out))


def main():
    with open(os.path.join(WORK, "chart.txt"), "w") as f:
        f.write(CHART)
    started = start_xvfb(SCREEN)
    test_no_window_system_prints_the_help_text()
    if started is None:
        if failures:
            return 1
        print("SKIP: Xvfb cannot be started here; window checks not run")
        return SKIPPED
    xvfb, display = started
    try:
        test_window_shows_the_device_pixels(display)
        test_closing_the_window_ends_the_run(display)
        test_standard_input_keys_count_while_the_window_waits(display)
        test_named_modes_set_the_surface(display)
        test_watch_redraws_the_window(display)
    finally:
        stop_xvfb(xvfb)
    if failures:
        print("%d check(s) failed; pictures and files in %s" % (len(failures), WORK))
        return 1
    shutil.rmtree(WORK, ignore_errors=True)
    print("window tests passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
