#!/usr/bin/python3
"""The desktop program as a screen reader reads it.

    desktop_accessibility_test.py BUILD_DIR

The test runs itself again inside a private D-Bus session (dbus-run-session;
at-spi2-core's accessibility bus starts on demand there) under Xvfb
(xvfb-run -a). In fresh settings and data folders qbx makes a data file: a
topic "Garden" holding the notes "Roses" and "Beans". The desktop program
starts on it with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, and pyatspi reads it as
a screen reader does: the Selector's tree with its rows' captions, kinds,
levels and open states; a click and the Down key move the current row, which
the reader follows by focus events; the note shown is a text whose
characters, caret, words and font a reader gets, and its item window carries
the note's caption. xdotool clicks and types as a user. Without the tools the
test says what is missing and is skipped.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(TOP, "build")
INNER = "--inner" in sys.argv

# The tools the test needs and the Debian packages that bring them.
TOOLS = {"dbus-run-session": "dbus", "xvfb-run": "xvfb", "xdotool": "xdotool",
         "/usr/libexec/at-spi-bus-launcher": "at-spi2-core"}

ROSES_TEXT = "Prune in March. Feed in May."


def missing_tools():
    missing = [package for tool, package in TOOLS.items() if not shutil.which(tool)]
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        missing.append("python3-pyatspi")
    return missing


def qbx(env, *args):
    run = subprocess.run([os.path.join(BUILD, "host", "qbx"), *args], env=env, capture_output=True, text=True,
                         timeout=60)
    if run.returncode != 0:
        raise AssertionError("qbx %s: %s%s" % (" ".join(args), run.stdout, run.stderr))
    return run.stdout


def identifier(out):
    start = out.index("{")
    return out[start:start + 38]


if INNER:
    import pyatspi
    from gi.repository import GLib

    def pump(seconds, until):
        """Lets the reader's events in until the condition holds."""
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

    def states(node):
        return node.getState()

    def centre(node):
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x + box.width // 2, box.y + box.height // 2

    def click(node):
        x, y = centre(node)
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True, timeout=30)

    def key(*names):
        subprocess.run(["xdotool", "key", *names], check=True, timeout=30)

    class ScreenReader(unittest.TestCase):
        @classmethod
        def setUpClass(cls):
            cls.root = os.environ["QBX_A11Y_ROOT"]
            env = dict(os.environ)
            data = os.path.join(cls.root, "data", "Quillbox", "Quillbox.wd3")
            os.makedirs(os.path.dirname(data), exist_ok=True)
            qbx(env, "new", data)
            garden = identifier(qbx(env, "add", data, "--kind", "topic", "--caption", "Garden", "--expanded"))
            for caption, text in (("Roses", ROSES_TEXT), ("Beans", "Sow in April.")):
                note = identifier(qbx(env, "add", data, "--kind", "note", "--caption", caption, "--text", text))
                qbx(env, "mv", data, note, garden)
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
            env.pop("QT_QPA_PLATFORM", None)
            cls.log = open(os.path.join(cls.root, "quillbox.log"), "w")
            cls.program = subprocess.Popen([os.path.join(BUILD, "host", "quillbox", "quillbox")], env=env,
                                           stdout=cls.log, stderr=subprocess.STDOUT)
            cls.events = []
            pyatspi.Registry.registerEventListener(cls.heard, "object:state-changed:focused",
                                                   "object:text-caret-moved", "object:text-changed")
            cls.app = None
            cls.tree = None

            def tree_found():
                if cls.program.poll() is not None:
                    return True
                desktop = pyatspi.Registry.getDesktop(0)
                for i in range(desktop.childCount):
                    app = desktop.getChildAtIndex(i)
                    if app is not None and app.get_process_id() == cls.program.pid:
                        cls.app = app
                        cls.tree = find(app, lambda n: n.getRole() == pyatspi.ROLE_TREE and n.name == "Selector")
                        return cls.tree is not None and cls.tree.childCount >= 4
                return False
            pump(90, tree_found)

        @classmethod
        def heard(cls, event):
            try:
                cls.events.append((event.type, event.source.name, event.source.getRoleName(), event.detail1,
                                   event.any_data if isinstance(event.any_data, str) else None))
            except Exception:
                pass

        @classmethod
        def tearDownClass(cls):
            pyatspi.Registry.deregisterEventListener(cls.heard, "object:state-changed:focused",
                                                     "object:text-caret-moved", "object:text-changed")
            if cls.program.poll() is None:
                cls.program.terminate()
                try:
                    cls.program.wait(30)
                except subprocess.TimeoutExpired:
                    cls.program.kill()
                    cls.program.wait(30)
            cls.log.close()

        def program_log(self):
            with open(os.path.join(self.root, "quillbox.log"), encoding="utf-8", errors="replace") as f:
                return f.read()[-4000:]

        def rows(self):
            return [self.tree.getChildAtIndex(i) for i in range(self.tree.childCount)]

        def row(self, caption):
            for row in self.rows():
                if row.name == caption:
                    return row
            self.fail("no row %r among %r" % (caption, [r.name for r in self.rows()]))

        def focused_rows(self):
            return [r.name for r in self.rows() if states(r).contains(pyatspi.STATE_FOCUSED)]

        def focus_heard(self, caption):
            return any(e[0] == "object:state-changed:focused" and e[1] == caption and e[2] == "table cell" and e[3] == 1
                       for e in self.events)

        def test_1_TheSelectorIsATreeOfRowsWithCaptionsKindsLevelsAndOpenStates(self):
            self.assertIsNotNone(self.tree, "no Selector tree: " + self.program_log())
            rows = self.rows()
            # Qt's bridge gives a tree's items the role of table cells, as it
            # does its own tree views' rows.
            self.assertEqual({r.getRoleName() for r in rows}, {"table cell"})
            names = [r.name for r in rows]
            # The topic and, under it as it is open, its notes in their order.
            garden = names.index("Garden")
            self.assertEqual(names[garden + 1:garden + 3], ["Roses", "Beans"], names)
            self.assertEqual(self.row("Garden").description, "Topic, level 2")
            self.assertEqual(self.row("Roses").description, "Note, level 3")
            topic = states(self.row("Garden"))
            self.assertTrue(topic.contains(pyatspi.STATE_EXPANDABLE))
            self.assertTrue(topic.contains(pyatspi.STATE_EXPANDED))
            self.assertFalse(states(self.row("Roses")).contains(pyatspi.STATE_EXPANDABLE))
            self.assertEqual(rows[0].description, "Main Node, level 1", names)

        def test_2_TheReaderFollowsTheCurrentRow(self):
            self.assertIsNotNone(self.tree, "no Selector tree: " + self.program_log())
            click(self.row("Roses"))
            self.assertTrue(pump(20, lambda: self.focus_heard("Roses")), self.events)
            self.assertEqual(self.focused_rows(), ["Roses"])
            self.assertTrue(states(self.row("Roses")).contains(pyatspi.STATE_SELECTED))
            self.assertEqual(self.tree.queryComponent().contains(*centre(self.row("Roses")), pyatspi.DESKTOP_COORDS),
                             True)
            key("Down")
            self.assertTrue(pump(20, lambda: self.focus_heard("Beans")), self.events)
            self.assertEqual(self.focused_rows(), ["Beans"])
            self.assertFalse(states(self.row("Roses")).contains(pyatspi.STATE_SELECTED))
            key("Up")
            self.assertTrue(pump(20, lambda: self.focused_rows() == ["Roses"]))

        def test_4_ClosingAndOpeningATopicChangesTheRowsTheReaderFinds(self):
            self.assertIsNotNone(self.tree, "no Selector tree: " + self.program_log())
            click(self.row("Garden"))
            self.assertTrue(pump(20, lambda: self.focused_rows() == ["Garden"]), self.focused_rows())
            before = self.tree.childCount
            key("Left")
            self.assertTrue(pump(20, lambda: self.tree.childCount == before - 2), self.tree.childCount)
            names = [r.name for r in self.rows()]
            self.assertNotIn("Roses", names)
            garden = states(self.row("Garden"))
            self.assertTrue(garden.contains(pyatspi.STATE_COLLAPSED))
            self.assertFalse(garden.contains(pyatspi.STATE_EXPANDED))
            self.assertEqual(self.focused_rows(), ["Garden"])
            key("Right")
            self.assertTrue(pump(20, lambda: self.tree.childCount == before), self.tree.childCount)
            self.assertTrue(states(self.row("Garden")).contains(pyatspi.STATE_EXPANDED))
            names = [r.name for r in self.rows()]
            self.assertEqual(names[names.index("Garden") + 1:names.index("Garden") + 3], ["Roses", "Beans"])

        def test_3_TheNoteIsATextWithCaretWordsAndFont(self):
            self.assertIsNotNone(self.tree, "no Selector tree: " + self.program_log())
            if self.focused_rows() != ["Roses"]:
                click(self.row("Roses"))
            note = None

            def shown():
                nonlocal note
                note = find(self.app, lambda n: n.getRole() == pyatspi.ROLE_TEXT and "queryText" in dir(n) and
                            n.queryText().getText(0, -1).startswith("Prune"))
                return note is not None
            self.assertTrue(pump(20, shown), "no text of the note")
            text = note.queryText()
            self.assertEqual(text.characterCount, len(ROSES_TEXT))
            self.assertEqual(text.getText(0, -1), ROSES_TEXT)
            word, start, end = text.getTextAtOffset(ROSES_TEXT.index("March") + 2, pyatspi.TEXT_BOUNDARY_WORD_START)
            self.assertEqual((word.rstrip(". "), start), ("March", ROSES_TEXT.index("March")))
            # The face Qt draws it in, its size and weight, for the whole text
            # (one look); Qt's bridge names them as the reader expects.
            attributes, start, end = text.getAttributeRun(3, False)
            named = dict(a.split(":", 1) for a in attributes)
            self.assertEqual((start, end), (0, len(ROSES_TEXT)))
            self.assertIn(named.get("family-name"), ("DejaVu Sans", "Liberation Sans"), attributes)
            self.assertGreater(float(named.get("size", "0").rstrip("pt")), 6, attributes)
            self.assertEqual(named.get("weight"), "400", attributes)
            # The item window around the text carries the note's caption.
            window = note.parent
            while window is not None and window.name != "Roses" and window.getRole() != pyatspi.ROLE_APPLICATION:
                window = window.parent
            self.assertIsNotNone(window)
            self.assertEqual(window.name, "Roses")

            # Into the text with a click, then to its end and typing: the
            # reader hears the caret and the new characters.
            click(note)
            self.assertTrue(pump(20, lambda: states(note).contains(pyatspi.STATE_FOCUSED)))
            key("ctrl+End")
            self.assertTrue(pump(20, lambda: text.caretOffset == len(ROSES_TEXT)), text.caretOffset)
            self.assertTrue(pump(20, lambda: any(e[0] == "object:text-caret-moved" and e[3] == len(ROSES_TEXT)
                                                 for e in self.events)), self.events)
            subprocess.run(["xdotool", "type", "--delay", "50", " Water!"], check=True, timeout=30)
            self.assertTrue(pump(20, lambda: text.getText(0, -1) == ROSES_TEXT + " Water!"), text.getText(0, -1))
            self.assertTrue(any(e[0].startswith("object:text-changed:insert") and e[4] == "!" for e in self.events),
                            self.events)
            key("shift+Home")
            self.assertTrue(pump(20, lambda: text.getNSelections() == 1))
            self.assertEqual(text.getSelection(0), (0, len(ROSES_TEXT) + len(" Water!")))

    if __name__ == "__main__":
        result = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False).result
        sys.exit(0 if result.wasSuccessful() else 1)

elif __name__ == "__main__":
    missing = missing_tools()
    if missing:
        print("desktop_accessibility skipped: not installed: " + ", ".join(missing) + " (see scripts/debian-packages)")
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
                              "/usr/bin/python3", os.path.abspath(__file__), BUILD, "--inner"],
                             env=env, timeout=400)
        sys.exit(run.returncode)
    finally:
        if not os.environ.get("QBX_KEEP_TEST_FOLDERS"):
            shutil.rmtree(root, ignore_errors=True)
