#!/usr/bin/python3
"""The layer check on a small tree configured with the tree's own CMake
helpers, each case planting one include; and on the real build's table with a
planted file of a real target. QBX_CMAKE names cmake, QBX_BUILD_DIR the real
build (its cases are skipped without it)."""

import glob
import os
import shutil
import subprocess
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(TOP, "scripts", "check-layers")
CMAKE = os.environ.get("QBX_CMAKE", "cmake")
REAL_BUILD = os.environ.get("QBX_BUILD_DIR")

# low <- mid (PUBLIC) <- top (PRIVATE); side stands alone; top_tests tests
# top; each fuzz target links one library.
FIXTURE = {
    "CMakeLists.txt": f"""cmake_minimum_required(VERSION 3.25)
project(Fixture LANGUAGES CXX)
list(APPEND CMAKE_MODULE_PATH "{TOP}/cmake")
include(QbxHelpers)
qbx_add_library(low SOURCES low/low.cpp)
configure_file(low/version.h.in ${{PROJECT_BINARY_DIR}}/low/version.h)
qbx_add_library(mid SOURCES mid/mid.cpp PUBLIC_LIBS low)
qbx_add_library(side SOURCES side/side.cpp)
qbx_add_library(top SOURCES top/top.cpp PRIVATE_LIBS mid)
add_executable(top_tests top/tests/top_test.cpp)
target_link_libraries(top_tests PRIVATE top)
qbx_add_fuzzer(low_fuzzer SOURCES fuzz/low_fuzzer.cpp LIBS low)
qbx_add_fuzzer(mid_fuzzer SOURCES fuzz/mid_fuzzer.cpp LIBS mid)
""",
    "low/low.h": "#pragma once\n",
    "low/low_p.h": "#pragma once\n",
    "low/version.h.in": "#pragma once\n",
    "low/low.cpp": '#include "low/low.h"\n#include "low/low_p.h"\n#include "low/version.h"\n',
    "mid/mid.h": '#pragma once\n#include "low/low.h"\n',
    "mid/mid.cpp": '#include "mid/mid.h"\n',
    "side/side.h": "#pragma once\n",
    "side/side.cpp": '#include "side/side.h"\n',
    "top/top.h": "#pragma once\n",
    "top/top_p.h": "#pragma once\n",
    "top/top.cpp": '#include "top/top.h"\n#include "top/top_p.h"\n#include "mid/mid.h"\n',
    "top/tests/helper.h": '#pragma once\n#include "top/top.h"\n',
    "top/tests/top_test.cpp": '#include "top/top_p.h"\n#include "helper.h"\n#include <string>\n',
    "fuzz/low_fuzzer.cpp": '#include "low/low_p.h"\n',
    "fuzz/mid_fuzzer.cpp": '#include "mid/mid.h"\n',
}

# (name, file, lines added to it, what the one report must say; None: passes)
CASES = [
    ("UnlinkedLibrary", "side/side.cpp", '#include "low/low.h"',
     ['side/side.cpp:2: "low/low.h"', "belongs to low, which side does not link"]),
    ("ThroughAPublicLink", "top/top.cpp", '#include "low/low.h"', None),
    ("NotThroughAPrivateLink", "top/tests/top_test.cpp", '#include "mid/mid.h"',
     ['top/tests/top_test.cpp:4: "mid/mid.h"', "belongs to mid, which top_tests does not link"]),
    ("PublicHeaderOfAPrivateLink", "top/top.h", '#include "mid/mid.h"',
     ['top/top.h:2: "mid/mid.h"', "which top links only PRIVATE"]),
    ("PrivateHeaderOfAPrivateLink", "top/top_p.h", '#include "mid/mid.h"', None),
    ("TestHelperCountsAsItsTest", "top/tests/helper.h", '#include "side/side.h"',
     ['top/tests/helper.h:3: "side/side.h"', "belongs to side, which top_tests does not link"]),
    ("GeneratedHeaderBelongsToItsLibrary", "side/side.cpp", '#include "low/version.h"',
     ['side/side.cpp:2: "low/version.h"', "belongs to low, which side does not link"]),
    ("OtherLibrarysPrivateHeader", "top/top.cpp", '#include "low/low_p.h"',
     ['top/top.cpp:4: "low/low_p.h"', "is private to low (low/), and top is not one of its own"]),
    ("FuzzTargetOfAnotherLibrary", "fuzz/mid_fuzzer.cpp", '#include "low/low_p.h"',
     ['fuzz/mid_fuzzer.cpp:2: "low/low_p.h"', "is private to low"]),
    ("IncludesInCommentsDoNotCount", "side/side.cpp",
     '// #include "low/low.h"\n/* #include "low/low_p.h"\n#include "mid/mid.h" */\nconst char* s = "/*";\n',
     None),
    ("IncludeAfterAStringThatLooksLikeAComment", "side/side.cpp",
     'const char* s = "/*";\n#include "low/low.h"\nconst char* t = "*/";',
     ['side/side.cpp:3: "low/low.h"', "belongs to low, which side does not link"]),
]


def run_check(build):
    done = subprocess.run([SCRIPT, build], capture_output=True, text=True)
    return done.returncode, done.stdout.splitlines(), done.stderr


class FixtureTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="layers-")
        cls.source = os.path.join(cls.root, "tree")
        cls.build = os.path.join(cls.root, "build")
        for name, text in FIXTURE.items():
            path = os.path.join(cls.source, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        done = subprocess.run([CMAKE, "-S", cls.source, "-B", cls.build, "-G", "Ninja"],
                              capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError(done.stdout + done.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def test_CleanTreePasses(self):
        code, lines, errors = run_check(self.build)
        self.assertEqual((code, lines), (0, []), errors)

    def test_Planted(self):
        for name, file, added, expected in CASES:
            with self.subTest(name):
                path = os.path.join(self.source, file)
                with open(path) as f:
                    before = f.read()
                try:
                    with open(path, "a") as f:
                        f.write(added + "\n")
                    code, lines, errors = run_check(self.build)
                finally:
                    with open(path, "w") as f:
                        f.write(before)
                if expected is None:
                    self.assertEqual((code, lines), (0, []), errors)
                else:
                    self.assertEqual(code, 1, errors)
                    self.assertEqual(len(lines), 1, lines)
                    for text in expected:
                        self.assertIn(text, lines[0])

    def test_MissingTableIsAnError(self):
        code, lines, errors = run_check(os.path.join(self.root, "nowhere"))
        self.assertEqual(code, 2)
        self.assertIn("layers.tsv", errors)


@unittest.skipUnless(REAL_BUILD, "QBX_BUILD_DIR names no build")
class RealTree(unittest.TestCase):
    """A copy of the real build's table with one planted source file."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="layers-real-")
        with open(os.path.join(REAL_BUILD, "layers.tsv")) as f:
            self.table = f.read()

    def tearDown(self):
        shutil.rmtree(self.root)

    def plant(self, target, include):
        planted = os.path.join(self.root, "planted.cpp")
        with open(planted, "w") as f:
            f.write(f'// planted\n#include "{include}"\n')
        with open(os.path.join(self.root, "layers.tsv"), "w") as f:
            f.write(self.table + f"source\t{target}\t{planted}\n")
        return planted

    def test_TreePasses(self):
        code, lines, errors = run_check(REAL_BUILD)
        self.assertEqual((code, lines), (0, []), errors)

    def test_HeaderOfAnUnlinkedLibrary(self):
        planted = self.plant("platform_xdg", "foundation/QBXException.h")
        code, lines, errors = run_check(self.root)
        self.assertEqual(code, 1, errors)
        self.assertEqual(lines, [f'{planted}:2: "foundation/QBXException.h" belongs to foundation, '
                                 "which platform_xdg does not link"])

    def test_PrivateHeaderOfALinkedLibrary(self):
        private = sorted(glob.glob(os.path.join(TOP, "platform/storage/*_p.h")))[0]
        include = os.path.relpath(private, TOP)
        planted = self.plant("corestore", include)
        code, lines, errors = run_check(self.root)
        self.assertEqual(code, 1, errors)
        self.assertEqual(lines, [f'{planted}:2: "{include}" is private to platform_storage (platform/storage/), '
                                 "and corestore is not one of its own"])


def public_list():
    with open(os.path.join(TOP, "corestore", "rooms.txt")) as f:
        text = f.read().split("[public]", 1)[1]
    return {line.strip() for line in text.splitlines() if line.strip() and not line.startswith("#")}


# (name, file planted into the copy, its text, CMake line appended to a
# CMakeLists.txt of the copy and link row added to the table or None, what
# the one report must say; None: passes)
PLANTS = [
    ("UpwardLink", "platform/xdg/CMakeLists.txt", None,
     ("target_link_libraries(platform_xdg PRIVATE plaintools)", "link\tplatform_xdg\tplaintools"),
     ["platform/xdg/CMakeLists.txt:", "platform_xdg links plaintools, a link up from the floor platform to the floor base"]),
    ("TreeSourceIncludesAKind", "corestore/tree/Planted.cpp", '#include "corestore/kinds/NoteNode.h"', None,
     ['corestore/tree/Planted.cpp:2: "corestore/kinds/NoteNode.h"',
      "corestore/rooms.txt does not let the sources of tree/ include kinds/"]),
    ("ManagerHeaderIncludesAKind", "corestore/managers/Planted.h", '#include "corestore/kinds/CalendarTask.h"', None,
     ['corestore/managers/Planted.h:2: "corestore/kinds/CalendarTask.h"',
      "does not let the headers of managers/ include kinds/"]),
    ("PrivateHeaderOfAnotherRoom", "corestore/search/Planted.cpp", '#include "corestore/managers/NodePayload_p.h"', None,
     ['corestore/search/Planted.cpp:2: "corestore/managers/NodePayload_p.h"',
      "is private to the room managers/ of corestore, and corestore/rooms.txt does not share it with search/"]),
    ("SharedPrivateHeader", "corestore/kinds/Planted.cpp", '#include "corestore/mail/MailText_p.h"', None, None),
    ("CorestoreHeaderFromAboveOffThePublicList", "host/Planted.cpp", '#include "{private}"', None,
     ['host/Planted.cpp:2: "{private}" is not on the public list of corestore (corestore/rooms.txt [public])']),
    ("Fopen", "plaintools/Planted.cpp", 'FILE* f = std::fopen(path, "w");', None,
     ["plaintools/Planted.cpp:2: fopen: a disk call outside platform/fsutil"]),
    ("FilesystemRemove", "corestore/kinds/Planted.cpp", "std::filesystem::remove(path, error);", None,
     ["corestore/kinds/Planted.cpp:2: remove: a disk call outside platform/fsutil"]),
    ("NoDiskCalls", "corestore/kinds/Planted.cpp",
     'auto end = std::remove(v.begin(), v.end(), 0);\nfile.open(path);\n// fopen(path)\nconst char* s = "unlink(x)";',
     None, None),
    ("TestsMayCallTheDisk", "corestore/tests/Planted.cpp", 'FILE* f = std::fopen(path, "w");', None, None),
]


@unittest.skipUnless(REAL_BUILD, "QBX_BUILD_DIR names no build")
class Plants(unittest.TestCase):
    """A copy of the tree, and of the real build's table pointed at it, with
    one fault planted at a time."""

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="layers-plants-")
        cls.tree = os.path.join(cls.root, "tree")
        build = os.path.realpath(REAL_BUILD)

        def skipped(folder, names):
            return [n for n in names if n.startswith(".") or os.path.realpath(os.path.join(folder, n)) == build
                    or os.path.exists(os.path.join(folder, n, "CMakeCache.txt"))]
        shutil.copytree(TOP, cls.tree, ignore=skipped, symlinks=True)
        rows = []
        with open(os.path.join(REAL_BUILD, "layers.tsv")) as f:
            for row in f.read().splitlines():
                fields = row.split("\t")
                value = os.path.realpath(fields[-1]) if fields[-1].startswith("/") else None
                if value and not (value + "/").startswith(build + "/") and (value + "/").startswith(TOP + "/"):
                    fields[-1] = cls.tree + value[len(TOP):]
                rows.append("\t".join(fields))
        cls.table = "\n".join(rows) + "\n"
        # A corestore header that nothing outside corestore/ includes.
        public = public_list()
        cls.private = next(os.path.relpath(h, TOP) for h in sorted(glob.glob(os.path.join(TOP, "corestore/*/*.h")))
                           if os.path.relpath(h, TOP) not in public and not h.endswith("_p.h")
                           and "/remote/" not in h and "/tests/" not in h)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def run_planted(self, file, text, cmake):
        path = os.path.join(self.tree, file)
        before = open(path).read() if os.path.exists(path) else None
        table = self.table
        try:
            if cmake:
                with open(path, "a") as f:
                    f.write(cmake[0] + "\n")
                table += cmake[1] + "\n"
            else:
                with open(path, "w") as f:
                    f.write("// planted\n" + text.replace("{private}", self.private) + "\n")
            build = os.path.join(self.root, "build")
            os.makedirs(build, exist_ok=True)
            with open(os.path.join(build, "layers.tsv"), "w") as f:
                f.write(table)
            return run_check(build)
        finally:
            if before is None:
                os.remove(path)
            else:
                with open(path, "w") as f:
                    f.write(before)

    def test_TheTreeAsItIsPasses(self):
        code, lines, errors = self.run_planted("corestore/tests/Planted.cpp", "", None)
        self.assertEqual((code, lines), (0, []), errors)

    def test_EachPlantFailsAlone(self):
        for name, file, text, cmake, expected in PLANTS:
            with self.subTest(name):
                code, lines, errors = self.run_planted(file, text, cmake)
                if expected is None:
                    self.assertEqual((code, lines), (0, []), errors)
                    continue
                self.assertEqual(code, 1, errors)
                self.assertEqual(len(lines), 1, lines)
                for part in expected:
                    self.assertIn(part.replace("{private}", self.private), lines[0])


if __name__ == "__main__":
    unittest.main(verbosity=2)
