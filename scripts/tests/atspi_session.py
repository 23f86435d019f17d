"""What the tests that read a program as a screen reader does share.

A test runs itself again inside a private D-Bus session (dbus-run-session;
at-spi2-core's accessibility bus starts on demand there) under Xvfb
(xvfb-run -a), with fresh home, settings, data and runtime folders
(run_inside_session); inside it, pyatspi reads the program and xdotool
clicks and types as a user (the functions below).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

# The tools such a test needs and the Debian packages that bring them.
TOOLS = {"dbus-run-session": "dbus", "xvfb-run": "xvfb", "xdotool": "xdotool",
         "/usr/libexec/at-spi-bus-launcher": "at-spi2-core"}


def missing_tools():
    missing = [package for tool, package in TOOLS.items() if not shutil.which(tool)]
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        missing.append("python3-pyatspi")
    return missing


def run_inside_session(name, script, build, timeout=400):
    """Runs the script (with BUILD --inner) inside the session; exits with
    its result, or skips (saying so as "NAME skipped: ") without the tools.
    The fresh folders' root is QBX_A11Y_ROOT inside."""
    missing = missing_tools()
    if missing:
        print(name + " skipped: not installed: " + ", ".join(missing) + " (see scripts/debian-packages)")
        sys.exit(0)
    root = tempfile.mkdtemp(prefix="qbx-a11y-")
    try:
        for sub in ("home", "config", "data", "runtime"):
            os.mkdir(os.path.join(root, sub), 0o700)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                            "AT_SPI_BUS_ADDRESS")}
        env.update(HOME=os.path.join(root, "home"), XDG_CONFIG_HOME=os.path.join(root, "config"),
                   XDG_DATA_HOME=os.path.join(root, "data"), XDG_RUNTIME_DIR=os.path.join(root, "runtime"),
                   QBX_A11Y_ROOT=root, NO_AT_BRIDGE="0")
        run = subprocess.run(["dbus-run-session", "--", "xvfb-run", "-a", "-s", "-screen 0 1280x800x24",
                              "/usr/bin/python3", os.path.abspath(script), build, "--inner"],
                             env=env, timeout=timeout)
        sys.exit(run.returncode)
    finally:
        if not os.environ.get("QBX_KEEP_TEST_FOLDERS"):
            shutil.rmtree(root, ignore_errors=True)


def pump(seconds, until):
    """Lets the reader's events in until the condition holds."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if until():
            return True
        if time.monotonic() > end:
            return False
        time.sleep(0.05)


def find(node, predicate, depth=0):
    """The first node under node (itself included) that the predicate
    takes, depth first."""
    if node is None or depth > 40:
        return None
    try:
        if predicate(node):
            return node
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return None
    for child in children:
        found = find(child, predicate, depth + 1)
        if found is not None:
            return found
    return None


def application_of(pid):
    """The reader's node of the program with that process, or None."""
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def states(node):
    return node.getState()


def centre(node):
    import pyatspi
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


def click(node):
    x, y = centre(node)
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True, timeout=30)


def click_until(node, until, seconds):
    """Clicks the node again, where the reader places it now, until the
    condition holds: on a busy machine the reader can know a window before
    the server shows it there, and a click sent then is lost."""
    end = time.monotonic() + seconds
    while True:
        click(node)
        if pump(min(3.0, max(0.0, end - time.monotonic())), until):
            return True
        if time.monotonic() > end:
            return False


def key(*names):
    subprocess.run(["xdotool", "key", *names], check=True, timeout=30)


def end_program(program):
    """Ends the program the test started (terminated, killed after 30 s)."""
    if program.poll() is None:
        program.terminate()
        try:
            program.wait(30)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait(30)
