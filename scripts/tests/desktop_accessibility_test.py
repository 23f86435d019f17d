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
the note's caption. A delivery "Ann" beside them: its addresses dialog's list
holds a row for each address typed into it, in order, and the reader hears
its focused row move with the Down key. xdotool clicks and types as a user.
Without the tools the test says what is missing and is skipped.
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_session import (application_of, centre, click, end_program, find, key, pump,  # noqa: E402
                           run_inside_session, states)

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(TOP, "build")
INNER = "--inner" in sys.argv

ROSES_TEXT = "Prune in March. Feed in May."
ADDRESSES = ("ann@example.com", "a.lee@work.example")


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
            qbx(env, "add", data, "--kind", "delivery", "--caption", "Ann")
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
                cls.app = application_of(cls.program.pid)
                if cls.app is None:
                    return False
                cls.tree = find(cls.app, lambda n: n.getRole() == pyatspi.ROLE_TREE and n.name == "Selector")
                return cls.tree is not None and cls.tree.childCount >= 4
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
            end_program(cls.program)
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

        def found(self, under, predicate, what):
            node = None

            def look():
                nonlocal node
                node = find(under, predicate)
                return node is not None
            self.assertTrue(pump(20, look), "no %s: %s" % (what, self.program_log()))
            return node

        def test_5_ADeliverysAddressListReadsItsRowsAndTheFocusedOne(self):
            self.assertIsNotNone(self.tree, "no Selector tree: " + self.program_log())
            click(self.row("Ann"))

            def button(under, text):
                return self.found(under, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and
                                  n.name.replace("&", "") == text, text)
            click(button(self.app, "Additional..."))
            dialog = self.found(self.app, lambda n: n.getRole() == pyatspi.ROLE_DIALOG and
                                n.name == "E-mail Addresses", "addresses dialog")
            line = self.found(dialog, lambda n: n.getRole() == pyatspi.ROLE_TEXT and
                              states(n).contains(pyatspi.STATE_EDITABLE), "new address line")
            add = button(dialog, "Add")
            addresses = self.found(dialog, lambda n: n.getRole() == pyatspi.ROLE_LIST, "address list")

            def rows():
                return [addresses.getChildAtIndex(i) for i in range(addresses.childCount)]
            for address in ADDRESSES:
                click(line)
                subprocess.run(["xdotool", "type", "--delay", "20", address], check=True, timeout=60)
                click(add)
                self.assertTrue(pump(20, lambda: any(address in r.name for r in rows())), [r.name for r in rows()])
            shown = rows()
            self.assertEqual(len(shown), 2, [r.name for r in shown])
            for row, address in zip(shown, ADDRESSES):
                self.assertIn(address, row.name)
            click(shown[0])
            self.assertTrue(pump(20, lambda: states(shown[0]).contains(pyatspi.STATE_FOCUSED)),
                            [(r.name, states(r).contains(pyatspi.STATE_FOCUSED)) for r in shown])
            key("Down")
            self.assertTrue(pump(20, lambda: any(e[0] == "object:state-changed:focused" and e[1] == shown[1].name and
                                                 e[3] == 1 for e in self.events)), self.events)
            self.assertTrue(states(shown[1]).contains(pyatspi.STATE_SELECTED))
            self.assertFalse(states(shown[0]).contains(pyatspi.STATE_SELECTED))
            key("Escape")

    if __name__ == "__main__":
        result = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False).result
        sys.exit(0 if result.wasSuccessful() else 1)

elif __name__ == "__main__":
    run_inside_session("desktop_accessibility", __file__, BUILD)
