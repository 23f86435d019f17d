#!/usr/bin/python3
"""The desktop program under a real X server, as scripts/run starts it.

    desktop_xvfb_test.py BUILD_DIR SCREENSHOT_DIR

In fresh settings and data folders, `xvfb-run -a` runs scripts/launch (what
scripts/run runs once it has set up and built). The test checks that the
program stays up, draws its window (a screenshot of the window taken with
ImageMagick's import has the light background of its panes and the ink of
their text), makes the default data file, quits on the Ctrl+Q that xdotool
types, and leaves the file closed cleanly for qbx; and that without a display
the same launch says so and shows the command-line face. Without xvfb-run
the X server half is skipped, saying why.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(TOP, "build")
SHOTS = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.path.join(BUILD, "screenshots")

# Why the X server half cannot run.
XVFB_MISSING = "xvfb-run is not installed (Debian package xvfb, see scripts/debian-packages)"

# What runs under the X server: the program, the window it shows, whether it
# is still up, its pictures, the quit key, and how it ended.
INNER = r"""
set -u
out=$1
"$2" > "$out/quillbox.log" 2>&1 &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name 'Quillbox 11' | head -1)
echo "$wid" > "$out/window"
if kill -0 "$pid" 2>/dev/null; then echo up > "$out/alive"; fi
# A window is visible before its first paint: take its picture once drawn.
for try in $(seq 1 40); do
  import -window "$wid" "$out/window.png"
  [ "$(convert "$out/window.png" -colorspace Gray -format '%[fx:mean>0.5]' info:)" = 1 ] && break
  sleep 0.5
done
xwd -root -silent | convert xwd:- "$out/screen.png"
xdotool windowfocus --sync "$wid" key ctrl+q
( sleep 60; kill -9 "$pid" 2>/dev/null ) & watchdog=$!
wait "$pid"
echo $? > "$out/exit"
kill "$watchdog" 2>/dev/null
if kill -0 "$pid" 2>/dev/null; then echo still > "$out/after"; fi
exit 0
"""


class DesktopUnderXvfb(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="qbx-xvfb-")
        for sub in ("home", "config", "data", "runtime", "out"):
            os.mkdir(os.path.join(self.root, sub), 0o700)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY")}
        self.env.update(HOME=os.path.join(self.root, "home"), XDG_CONFIG_HOME=os.path.join(self.root, "config"),
                        XDG_DATA_HOME=os.path.join(self.root, "data"),
                        XDG_RUNTIME_DIR=os.path.join(self.root, "runtime"), QBX_BUILD_DIR=BUILD)

    def tearDown(self):
        if not os.environ.get("QBX_KEEP_TEST_FOLDERS"):
            shutil.rmtree(self.root, ignore_errors=True)

    def read(self, name):
        path = os.path.join(self.root, "out", name)
        return open(path, encoding="utf-8").read().strip() if os.path.exists(path) else None

    @unittest.skipUnless(shutil.which("xvfb-run"), XVFB_MISSING)
    def test_ProgramStaysUpDrawsItsWindowAndMakesTheDefaultDataFile(self):
        out = os.path.join(self.root, "out")
        inner = os.path.join(self.root, "inner.sh")
        with open(inner, "w", encoding="utf-8") as f:
            f.write(INNER)
        run = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", "/bin/sh", inner, out,
                              os.path.join(TOP, "scripts", "launch")],
                             env=self.env, capture_output=True, text=True, timeout=300)
        log = (self.read("quillbox.log") or "") + run.stdout + run.stderr
        self.assertEqual(run.returncode, 0, log)
        self.assertTrue(self.read("window"), "no window: " + log)
        self.assertEqual(self.read("alive"), "up", log)
        self.assertEqual(self.read("exit"), "0", log)
        self.assertIsNone(self.read("after"), log)

        # The window: mostly the light panes, with the ink of menu, tree and
        # status texts on them.
        picture = Image.open(os.path.join(out, "window.png")).convert("L")
        pixels = list(picture.getdata())
        light = sum(1 for p in pixels if p > 200)
        dark = sum(1 for p in pixels if p < 80)
        self.assertGreater(picture.size[0], 300)
        self.assertGreater(light, len(pixels) // 2)
        self.assertGreater(dark, 200)
        os.makedirs(SHOTS, exist_ok=True)
        shutil.copy(os.path.join(out, "screen.png"), os.path.join(SHOTS, "desktop_xvfb_start.png"))

        data = os.path.join(self.root, "data", "Quillbox", "Quillbox.wd3")
        self.assertTrue(os.path.exists(data), log)
        check = subprocess.run([os.path.join(BUILD, "host", "qbx"), "check", data], env=self.env,
                               capture_output=True, text=True, timeout=60)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertIn("no damage found", check.stdout)
        self.assertNotIn("not closed cleanly", check.stdout)

    def test_WithoutADisplayItSaysSoAndShowsTheCommandLineFace(self):
        run = subprocess.run([os.path.join(TOP, "scripts", "launch")], env=self.env, capture_output=True, text=True,
                             timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("there is no display", run.stderr)
        self.assertTrue(run.stdout.startswith("Quillbox 11 (qbx), version"), run.stdout)
        self.assertIn("Data folder:", run.stdout)


if __name__ == "__main__":
    result = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False).result
    # CTest marks the test skipped on this line, which comes only when the
    # rest passed: a failure stays a failure without xvfb-run too.
    if result.wasSuccessful() and any(reason == XVFB_MISSING for _, reason in result.skipped):
        print("desktop_xvfb_start skipped: " + XVFB_MISSING)
    sys.exit(0 if result.wasSuccessful() else 1)
