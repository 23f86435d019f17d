#!/usr/bin/python3
"""The shared lists as a screen reader reads them.

    lists_accessibility_test.py BUILD_DIR

The lists' showcase (widgetkit/tests/lists_showcase.cpp) stays open under
Xvfb in a private D-Bus session with accessibility on, and pyatspi reads
it: the extended list box is a list of the texts its rows show (no command
bytes), the property list a tree of its rows with their values (the
password in stars only); a click and the Down key move the current row,
which the reader hears as focus events. xdotool clicks and types as a
user. Without the tools the test says what is missing and is skipped.
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_session import (application_of, click_until, end_program, find, key, pump,  # noqa: E402
                           run_inside_session, states)

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(TOP, "build")
INNER = "--inner" in sys.argv

if INNER:
    import pyatspi

    class ListsReader(unittest.TestCase):
        @classmethod
        def setUpClass(cls):
            cls.root = os.environ["QBX_A11Y_ROOT"]
            env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QBX_SHOWCASE_STAY="1")
            env.pop("QT_QPA_PLATFORM", None)
            cls.log = open(os.path.join(cls.root, "showcase.log"), "w")
            cls.program = subprocess.Popen([os.path.join(BUILD, "widgetkit", "lists_showcase"),
                                            os.path.join(cls.root, "lists.png")],
                                           env=env, stdout=cls.log, stderr=subprocess.STDOUT)
            cls.events = []
            pyatspi.Registry.registerEventListener(cls.heard, "object:state-changed:focused")
            cls.list = None
            cls.tree = None

            def found():
                if cls.program.poll() is not None:
                    return True
                app = application_of(cls.program.pid)
                if app is None:
                    return False
                cls.list = find(app, lambda n: n.getRole() == pyatspi.ROLE_LIST and n.childCount == 6)
                cls.tree = find(app, lambda n: n.getRole() == pyatspi.ROLE_TREE)
                return cls.list is not None and cls.tree is not None
            pump(60, found)

        @classmethod
        def heard(cls, event):
            try:
                cls.events.append((event.source.name, event.source.getRoleName(), event.detail1))
            except Exception:
                pass

        @classmethod
        def tearDownClass(cls):
            pyatspi.Registry.deregisterEventListener(cls.heard, "object:state-changed:focused")
            end_program(cls.program)
            cls.log.close()

        def program_log(self):
            with open(os.path.join(self.root, "showcase.log"), encoding="utf-8", errors="replace") as f:
                return f.read()[-4000:]

        @staticmethod
        def children(node):
            return [node.getChildAtIndex(i) for i in range(node.childCount)]

        def focus_heard(self, name):
            return any(e[0] == name and e[2] == 1 for e in self.events)

        def test_1_TheListReadsTheTextsItsRowsShow(self):
            self.assertIsNotNone(self.list, "no list: " + self.program_log())
            names = [row.name for row in self.children(self.list)]
            self.assertEqual(names[0], "Größe red plain")
            self.assertEqual(names[1], "Bold and italic runs")
            self.assertEqual(names[3], "Two lines: second, indented")
            self.assertEqual(names[4], "Highlight colour Ελληνικά")
            self.assertTrue(all(ch >= " " for name in names for ch in name), names)

        def test_2_TheKeysMoveTheRowTheReaderHears(self):
            self.assertIsNotNone(self.list, "no list: " + self.program_log())
            rows = self.children(self.list)
            self.assertTrue(click_until(rows[2], lambda: states(rows[2]).contains(pyatspi.STATE_FOCUSED), 20),
                            [(r.name, states(r).contains(pyatspi.STATE_FOCUSED)) for r in rows])
            key("Down")
            self.assertTrue(pump(20, lambda: self.focus_heard(rows[3].name)), self.events)
            self.assertTrue(states(rows[3]).contains(pyatspi.STATE_SELECTED))

        def test_3_ThePropertyListIsATreeWithValuesAndNoPassword(self):
            self.assertIsNotNone(self.tree, "no property list: " + self.program_log())
            rows = self.children(self.tree)
            names = [row.name for row in rows]
            self.assertEqual(names, ["View", "Reminders", "Sound", "Pop-up", "Before", "Password", "Week numbers"])
            self.assertEqual(rows[0].description, "Week. Modify type")
            self.assertTrue(states(rows[1]).contains(pyatspi.STATE_EXPANDABLE))
            self.assertEqual(rows[5].description, "******. Shown as stars")
            self.assertFalse(any("s3cret" in r.name + r.description for r in rows))
            self.assertTrue(click_until(rows[0], lambda: states(rows[0]).contains(pyatspi.STATE_FOCUSED), 20))
            key("Down")
            self.assertTrue(pump(20, lambda: self.focus_heard("Reminders")), self.events)

    if __name__ == "__main__":
        result = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False).result
        sys.exit(0 if result.wasSuccessful() else 1)

elif __name__ == "__main__":
    run_inside_session("lists_accessibility", __file__, BUILD)
