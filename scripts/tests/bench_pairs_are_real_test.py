#!/usr/bin/python3
"""Every repetition of a benchmark does its work: the benchmark programs run
briefly (the first round of each pair, repeated), their runs read from
Google Benchmark's JSON, and each run must carry counters of its work (bytes
written or read, items changed or read, messages filed) and none may fall short of
the others of its benchmark. A ratio one of whose sides repeated work already
done, and so did none, would pass for a measure. The checker itself is tried
on planted runs. QBX_BENCH_DIR names the build's bench folder."""

import json
import os
import re
import subprocess
import tempfile
import unittest

BENCH_DIR = os.environ.get("QBX_BENCH_DIR")

# The counters of work; a run carries one of them at least.
WORK = ("bytes_written", "bytes_read", "items_changed", "items_read", "messages_filed")
REPETITIONS = 2
# A repetition that did its work does about what the others of its
# benchmark did; one that redid the work already done writes next to nothing.
SHORT_OF = 0.5

# (program, the benchmarks of it run: the first round of each pair)
PROGRAMS = [
    ("datafile_bench", r"@0(/|$)"),
    ("encryption_backup_bench", r"@0(/|$)"),
    ("storage_bench", r"@0(/|$)"),
    ("treescale_bench", r"@0(/|$)"),
    ("mailer_receive_bench", r"@0(/|$)"),
]


def benchmark_of(run):
    """The run's benchmark, its round, its iteration count and its clock cut
    off."""
    name = re.sub(r"/iterations:\d+|/real_time", "", run["run_name"])
    return re.sub(r"@\d+(?=/|$)", "", name)


def faults(runs, repetitions):
    """What is wrong with the runs of one program, one line a fault."""
    found = []
    done = {}
    for run in runs:
        if run.get("run_type") != "iteration":
            continue
        name = run["name"]
        if run.get("error_occurred"):
            found.append(f"{name}: failed: {run.get('error_message', '')}")
        work = {counter: run[counter] for counter in WORK if counter in run}
        if not work:
            found.append(f"{name}: no counter of its work ({', '.join(WORK)})")
        for counter, value in work.items():
            if value <= 0:
                found.append(f"{name}: repetition {run.get('repetition_index')} did nothing ({counter} {value:g})")
            done.setdefault((benchmark_of(run), counter), []).append((name, run.get("repetition_index"), value))
        done.setdefault((benchmark_of(run), None), []).append(run["run_name"])
    for (benchmark, counter), values in done.items():
        if counter is None:
            for run_name in set(values):
                if values.count(run_name) != repetitions:
                    found.append(f"{run_name}: {values.count(run_name)} repetitions, not {repetitions}")
            continue
        most = max(value for _, _, value in values)
        for name, repetition, value in values:
            if 0 < value < SHORT_OF * most:
                found.append(f"{name}: repetition {repetition} did {value:g} {counter}, the most of {benchmark} {most:g}")
    if not done:
        found.append("no benchmark ran")
    return found


def planted(name="BM_Save@0/iterations:1", repetition=0, run_type="iteration", **fields):
    run = {"name": name, "run_name": name, "run_type": run_type, "repetition_index": repetition}
    run.update(fields)
    return run


class CheckerCatches(unittest.TestCase):
    # (case, runs, repetitions, the words each expected fault holds; []: passes)
    CASES = [
        ("AllDidTheirWork",
         [planted(repetition=0, bytes_written=900, items_changed=10),
          planted(repetition=1, bytes_written=1000, items_changed=10),
          planted("BM_Save@1/iterations:1", repetition=0, bytes_written=950, items_changed=10),
          planted("BM_Save@1/iterations:1", repetition=1, bytes_written=980, items_changed=10),
          planted("BM_Save@0/iterations:1_median", run_type="aggregate", bytes_written=0)], 2, []),
        ("ALaterRepetitionDidNothing",
         [planted(repetition=0, bytes_written=1000), planted(repetition=1, bytes_written=0)], 2,
         [["repetition 1 did nothing", "bytes_written"]]),
        ("ALaterRoundWroteNextToNothing",
         [planted(repetition=0, bytes_written=1000000),
          planted("BM_Save@1/iterations:1/real_time", repetition=0, bytes_written=300)], 1,
         [["BM_Save@1", "did 300 bytes_written", "the most of BM_Save 1e+06"]]),
        ("OneCounterOfTwoFellToNothing",
         [planted(repetition=0, bytes_written=1000, items_changed=10),
          planted(repetition=1, bytes_written=1000, items_changed=0)], 2,
         [["repetition 1 did nothing", "items_changed"]]),
        ("NoCounterOfWork", [planted(repetition=0, other=5)], 1, [["no counter of its work"]]),
        ("AFailedRun",
         [planted(repetition=0, bytes_written=10, error_occurred=True, error_message="save failed")], 1,
         [["failed: save failed"]]),
        ("TooFewRepetitions", [planted(repetition=0, items_read=10)], 2, [["1 repetitions, not 2"]]),
        ("SidesOfAPairAreApart",
         [planted("BM_Open@0/encrypted:0/iterations:1", items_read=100000),
          planted("BM_Open@0/encrypted:1/iterations:1", items_read=10),
          planted("BM_Open@1/encrypted:1/iterations:1", items_read=9)], 1, []),
        ("NothingRan", [planted("BM_Save@0_mean", run_type="aggregate", bytes_written=1)], 2, [["no benchmark ran"]]),
    ]

    def test_cases(self):
        for case, runs, repetitions, expected in self.CASES:
            with self.subTest(case):
                found = faults(runs, repetitions)
                self.assertEqual(len(found), len(expected), found)
                for fault, words in zip(found, expected):
                    for word in words:
                        self.assertIn(word, fault)


@unittest.skipUnless(BENCH_DIR, "QBX_BENCH_DIR names no bench folder")
class RealBenchmarks(unittest.TestCase):
    def test_every_repetition_does_its_work(self):
        for program, pattern in PROGRAMS:
            with self.subTest(program), tempfile.TemporaryDirectory(prefix="qbx-benchwork-") as home:
                # The programs' files and settings in a folder of their own.
                runtime = os.path.join(home, "runtime")
                os.makedirs(runtime, mode=0o700)
                env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                           XDG_DATA_HOME=os.path.join(home, "data"), XDG_RUNTIME_DIR=runtime, TMPDIR=home,
                           QT_QPA_PLATFORM="offscreen")
                out = os.path.join(home, "runs.json")
                result = subprocess.run(
                    [os.path.join(BENCH_DIR, program), f"--benchmark_filter={pattern}",
                     f"--benchmark_repetitions={REPETITIONS}", f"--benchmark_out={out}",
                     "--benchmark_out_format=json"],
                    cwd=home, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
                self.assertEqual(result.returncode, 0, result.stdout[-4000:])
                with open(out) as runs:
                    found = faults(json.load(runs)["benchmarks"], REPETITIONS)
                self.assertEqual(found, [], "\n".join(found))


if __name__ == "__main__":
    unittest.main(verbosity=2)
