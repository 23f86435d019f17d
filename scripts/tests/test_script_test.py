#!/usr/bin/python3
"""scripts/test run in a copy of the scripts lying under a deep folder, with
cmake, ctest, the set-up, the layer check and two fuzz targets standing in
for the real ones, each case planting one failing stage: every later stage
still runs, and the script fails at the end naming the stage. The fuzz
targets must be handed a temporary folder short enough for gpg-agent's
sockets whatever the depth of the copy."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(TOP, "scripts", "test")

# A stand-in that records its name, its arguments and the folder it ran in,
# and fails when the case plants FAIL_<WHAT>.
STAND_IN = """#!/bin/sh
echo "$(basename "$0") $* @ $(pwd) TMPDIR=${TMPDIR:-}" >>"$QBX_STAGE_LOG"
case "$(basename "$0") $*" in
  %s) exit 1 ;;
esac
exit 0
"""

# gpg-agent puts its sockets in its home below TMPDIR (qbx-pgp-fuzz-XXXXXX)
# and names them up to this long; a Unix socket path holds at most 107 bytes.
LONGEST_SOCKET = "/qbx-pgp-fuzz-XXXXXX/S.gpg-agent.browser"

# (name, the stand-in calls that fail (shell patterns), the stages reported failed)
CASES = [
    ("EveryStagePasses", [], []),
    ("TheLayerCheckFails", ["check-layers*"], ["layer check"]),
    ("TheSuiteFails", ["ctest -j*"], ["test suite"]),
    ("TheThreadBuildFails", ["cmake --build *build-tsan*"], ["thread tests under ThreadSanitizer"]),
    ("OneFuzzTargetFails", ["first_fuzzer*"], ["fuzz targets"]),
    ("AllButTheLastFail", ["check-layers*", "ctest -j*", "ctest -L*"],
     ["layer check", "test suite", "thread tests under ThreadSanitizer"]),
]


class TestScript(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="qbx-test-script-")
        # A clone deep enough that a folder below it cannot hold the sockets.
        self.top = os.path.join(self.root, *(["a-rather-long-folder-name"] * 5), "clone")
        os.makedirs(os.path.join(self.top, "scripts"))
        shutil.copy(SCRIPT, os.path.join(self.top, "scripts", "test"))
        self.bin = os.path.join(self.root, "bin")
        os.makedirs(self.bin)
        self.log = os.path.join(self.root, "stages.log")
        for folder in ("build-tsan", "build-fuzz/fuzz"):
            os.makedirs(os.path.join(self.top, folder))
        for built in ("build-tsan/build.ninja", "build-fuzz/build.ninja"):
            open(os.path.join(self.top, built), "w").close()
        with open(os.path.join(self.top, "build-fuzz", "fuzzers.txt"), "w") as listed:
            listed.write("first_fuzzer - 1\nsecond_fuzzer - 1\n")
        os.makedirs(os.path.join(self.top, "build"))

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def plant(self, failing):
        pattern = "|".join(f.replace(" ", "\\ ") for f in failing) if failing else "__none__"
        text = STAND_IN % pattern
        places = [os.path.join(self.bin, "cmake"), os.path.join(self.bin, "ctest"),
                  os.path.join(self.top, "scripts", "setup"), os.path.join(self.top, "scripts", "check-layers"),
                  os.path.join(self.top, "build-fuzz", "fuzz", "first_fuzzer"),
                  os.path.join(self.top, "build-fuzz", "fuzz", "second_fuzzer")]
        for path in places:
            with open(path, "w") as script:
                script.write(text)
            os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)

    def run_script(self):
        env = dict(os.environ, PATH=self.bin + ":" + os.environ["PATH"], QBX_STAGE_LOG=self.log)
        env.pop("QBX_BUILD_DIR", None)
        env.pop("QBX_FUZZ_SECONDS", None)
        done = subprocess.run([os.path.join(self.top, "scripts", "test")], env=env, capture_output=True, text=True)
        with open(self.log) as log:
            calls = log.read().splitlines()
        return done, calls

    def check(self, failing, failed_stages):
        self.plant(failing)
        done, calls = self.run_script()
        said = done.stdout + done.stderr
        programs = [call.split(" @ ")[0].strip() for call in calls]
        # Every stage ran, in order, whatever failed before it.
        self.assertEqual(programs[0], "setup", said)
        self.assertTrue(programs[1].startswith("check-layers "), said)
        self.assertTrue(any(p.startswith("ctest -j") for p in programs), said)
        self.assertTrue(any("--build" in p and "build-tsan" in p for p in programs), said)
        self.assertTrue(any("--build" in p and "build-fuzz" in p for p in programs), said)
        fuzzers = [call for call in calls if call.startswith(("first_fuzzer", "second_fuzzer"))]
        self.assertEqual([f.split(" ")[0] for f in fuzzers], ["first_fuzzer", "second_fuzzer"], said)
        for call in fuzzers:
            tmpdir = call.split("TMPDIR=")[1]
            self.assertTrue(tmpdir.startswith("/tmp/"), call)
            self.assertLess(len(tmpdir + LONGEST_SOCKET), 108, call)
            # The private folder goes when the stage ends.
            self.assertFalse(os.path.exists(tmpdir), call)
        for stage in ["layer check", "test suite", "thread tests under ThreadSanitizer", "fuzz targets"]:
            self.assertIn("== " + stage, said)
            self.assertIn("-- %s %s" % (stage, "FAILED" if stage in failed_stages else "passed"), said)
        if failed_stages:
            self.assertEqual(done.returncode, 1, said)
            self.assertIn("== failed stages: " + " ".join("[%s]" % s for s in failed_stages), said)
            self.assertNotIn("== all tests passed", said)
        else:
            self.assertEqual(done.returncode, 0, said)
            self.assertIn("== all tests passed", said)


def make_case(failing, failed_stages):
    return lambda self: self.check(failing, failed_stages)


for name, failing, failed_stages in CASES:
    setattr(TestScript, "test_" + name, make_case(failing, failed_stages))

if __name__ == "__main__":
    unittest.main()
