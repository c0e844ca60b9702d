#!/usr/bin/env python3
"""The shuffled stage (scripts/run-shuffled.py) over made-up builds: a stand-in test program that
behaves as Google Test does, or ends early, or hangs with a process outside its group holding its
output, and scripts whose names hold regular expression characters. Then both test stages over a
real Google Test program whose tests ctest's own discovery lists through the build's launcher:
the shuffled stage, and the sanitizer stage's ctest, which runs each test through the launcher.

    run-shuffled-test.py <source folder> <tw_stage_stand_in> <GoogleTestAddTests.cmake>
"""
import importlib.util
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

SOURCE, PROGRAM, DISCOVERY = (os.path.abspath(argument) for argument in sys.argv[1:4])
del sys.argv[1:4]
RUNNER = os.path.join(SOURCE, "scripts/run-shuffled.py")
LAUNCHER = os.path.join(SOURCE, "tests/support/run-one-test.sh")

# The tests the stand-in lists, as Google Test does, with a disabled one and a parameterised one.
STAND_IN = textwrap.dedent('''\
    #!/usr/bin/env python3
    import json, os, subprocess, sys, time
    LISTING = "Fake.\\n  One\\n  Two\\n  DISABLED_Off\\nEach/Param.\\n  Case/0  # GetParam() = 1\\n  Case/1  # GetParam() = 2\\n"
    if "--gtest_list_tests" in sys.argv:
        print(LISTING, end="")
        sys.exit(0)
    tests = [("Fake", "One"), ("Fake", "Two"), ("Each/Param", "Case/0"), ("Each/Param", "Case/1")]
    shard, shards = int(os.environ.get("GTEST_SHARD_INDEX", 0)), int(os.environ.get("GTEST_TOTAL_SHARDS", 1))
    mine = [test for number, test in enumerate(tests) if number % shards == shard]
    mode = os.environ["STAND_IN_MODE"]
    if mode == "early":
        print("[ RUN      ] " + ".".join(mine[0]))
        sys.exit(0)
    if mode == "hang":
        # A process of a session of its own keeps the output open after the group is killed.
        held = subprocess.Popen(["sleep", "600"], start_new_session=True)
        with open(os.environ["STAND_IN_PID_FILE"], "w") as pid:
            pid.write(str(held.pid))
        time.sleep(600)
    if mode == "crash":
        os.abort()
    if mode == "one-unreported":
        mine = mine[1:]
    report = next(arg.split(":", 1)[1] for arg in sys.argv if arg.startswith("--gtest_output=json:"))
    suites = {}
    for suite, name in mine:
        suites.setdefault(suite, []).append({"name": name, "status": "RUN", "result": "COMPLETED"})
    with open(report, "w") as out:
        json.dump({"testsuites": [{"name": s, "testsuite": t} for s, t in suites.items()]}, out)
    print("[  PASSED  ] %d tests." % len(mine))
''')


def load_runner():
    # Nothing written into the source tree.
    sys.dont_write_bytecode = True
    spec = importlib.util.spec_from_file_location("run_shuffled", RUNNER)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class ShuffledStage(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.stand_in = os.path.join(self.folder, "stand-in")
        with open(self.stand_in, "w") as out:
            out.write(STAND_IN)
        os.chmod(self.stand_in, 0o755)
        self.pid_file = os.path.join(self.folder, "held.pid")
        self.addCleanup(self.end_held_process)

    def end_held_process(self):
        if os.path.exists(self.pid_file):
            with open(self.pid_file) as pid:
                try:
                    os.kill(int(pid.read()), signal.SIGKILL)
                except (ValueError, ProcessLookupError):
                    pass

    # A build whose ctest knows the stand-in's tests (as many as make it shared out among the
    # cores) and the scripts given, each a shell command.
    def build(self, mode, scripts=(), windows=25):
        build = os.path.join(self.folder, "build")
        os.makedirs(build, exist_ok=True)
        lines = []
        environment = f"STAND_IN_MODE={mode};STAND_IN_PID_FILE={self.pid_file}"
        for number in range(windows):
            name = f"Fake.Window{number}"
            lines.append(f'add_test([=[{name}]=] "{self.stand_in}" "--gtest_filter={name}")')
            lines.append(f'set_tests_properties([=[{name}]=] PROPERTIES LABELS "xvfb" '
                         f'ENVIRONMENT "{environment}" WORKING_DIRECTORY "{build}")')
        for name, command in scripts:
            lines.append(f'add_test([=[{name}]=] "sh" "-c" [=[{command}]=])')
        with open(os.path.join(build, "CTestTestfile.cmake"), "w") as out:
            out.write("\n".join(lines) + "\n")
        return build

    def stage(self, build, limit=None, seed="7", grace=None):
        environment = dict(os.environ)
        if limit:
            environment["TARNWICK_PROGRAM_LIMIT_SECONDS"] = str(limit)
        if grace:
            environment["TARNWICK_OUTPUT_GRACE_SECONDS"] = str(grace)
        started = time.monotonic()
        run = subprocess.run([sys.executable, RUNNER, build, seed], capture_output=True, encoding="utf-8",
                             env=environment, timeout=120)
        return run.returncode, run.stdout + run.stderr, time.monotonic() - started

    def test_a_program_passes_only_when_it_reported_every_test_of_its_share(self):
        rows = [
            ("all", 0, ""),
            ("early", 1, "it ended without reporting its tests"),
            ("one-unreported", 1, "not run: "),
            ("crash", 1, "it was ended by signal SIGABRT"),
        ]
        for mode, status, said in rows:
            with self.subTest(mode=mode):
                code, output, _ = self.stage(self.build(mode))
                self.assertEqual(code, status, output)
                self.assertIn(said, output)

    def test_a_build_without_test_programs_fails(self):
        for scripts in [(), [("Script.x", "true")]]:
            with self.subTest(scripts=scripts):
                code, output, _ = self.stage(self.build("all", scripts, windows=0))
                self.assertEqual(code, 1, output)
                self.assertIn("lists no test programs, so no test would run", output)

    # Google Test takes 0 for a seed from the clock: the seed printed would not give the order again.
    def test_a_seed_that_would_not_give_the_same_order_again_is_refused(self):
        for seed in ["", "0", "-3"]:
            with self.subTest(seed=seed):
                code, output, _ = self.stage(self.build("all"), seed=seed)
                self.assertEqual(code, 2, output)
                self.assertEqual(output, "usage: run-shuffled.py <build dir> [seed, a whole number from 1 to 99999]\n")

    def test_a_hung_program_ends_at_its_limit_though_a_process_outside_its_group_holds_its_output(self):
        # Its output is held open for ever: the runner gives up on it after the grace.
        code, output, seconds = self.stage(self.build("hang"), limit=2, grace=1)
        self.assertEqual(code, 1, output)
        self.assertIn("not done after 2 s", output)
        self.assertIn("its output was still held open 1 s after it was killed", output)
        self.assertLess(seconds, 2 + 1 + 30, output)

    def test_scripts_named_with_regular_expression_characters_run_each_and_alone(self):
        marker = os.path.join(self.folder, "ran")
        scripts = [
            ("Script.a+b (c)", f"echo plus >> {marker}"),
            ("Script.[x]*", f"echo star >> {marker}"),
            # Would be run by a pattern that took the names above as expressions.
            ("Script.aab c", f"echo other >> {marker}; exit 1"),
            ("Script.x", f"echo x >> {marker}"),
        ]
        build = self.build("all", scripts)
        runner = load_runner()
        names = ["Script.a+b (c)", "Script.[x]*"]
        self.assertEqual(sorted(runner.tests_matched(build, runner.ctest_pattern(names))), sorted(names))
        self.assertTrue(runner.run_ctest(build, names, 1))
        with open(marker) as ran:
            self.assertEqual(sorted(ran.read().split()), ["plus", "star"])
        self.assertFalse(runner.run_ctest(build, names + ["Script.gone"], 1), "a name that matches nothing")

        # The whole stage runs the failing script by its own name, and fails.
        code, output, _ = self.stage(build)
        self.assertEqual(code, 1, output)
        self.assertRegex(output, r"test runs failed .*: ctest")

    def test_a_listing_ctest_cannot_read_fails_the_stage_with_what_ctest_said(self):
        build = self.build("all")
        with open(os.path.join(build, "CTestTestfile.cmake"), "a") as out:
            out.write('include("half-written list.cmake")\n')
        code, output, _ = self.stage(build)
        self.assertEqual(code, 1, output)
        self.assertIn("ctest could not list the tests", output)
        self.assertIn("half-written list.cmake", output)
        self.assertNotIn("Traceback", output)


class BothStagesOverATestProgram(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    # The program's tests as the build lists them when it builds the program, in the environment given.
    def build(self, environment):
        build = tempfile.mkdtemp(dir=self.folder)
        listed = os.path.join(build, "stand-in_tests.cmake")
        for step in [[f"-DTEST_EXECUTABLE={PROGRAM}", f"-DTEST_EXECUTOR={LAUNCHER}", f"-DTEST_WORKING_DIR={build}",
                      "-DTEST_DISCOVERY_TIMEOUT=60", "-DTEST_LIST=listed", f"-DCTEST_FILE={listed}", "-P", DISCOVERY],
                     [f"-DTESTS={listed}", "-P", os.path.join(SOURCE, "cmake/SkipsByStatus.cmake")]]:
            subprocess.run(["cmake", *step], env=environment, check=True, timeout=120)
        with open(os.path.join(build, "CTestTestfile.cmake"), "w") as out:
            out.write(f'include("{listed}")\n')
        return build

    def test_a_test_passes_only_where_it_ran_whatever_the_callers_google_test_variables(self):
        failing = {"STAND_IN_MODE": "fail"}
        fails = "the second test fails as asked"
        unreported = "The test program ended with status 0 but did not report its test as run."
        passed = "ok   " + os.path.basename(PROGRAM)
        rows = [
            # the caller's environment, whether the stages pass, what each says
            ({}, True, passed, "100% tests passed"),
            (failing, False, fails, fails),
            # Each of these ran other tests than the stages list, or none, and the stages passed.
            ({**failing, "GTEST_FILTER": "StandIn.One"}, False, fails, fails),
            ({**failing, "TESTBRIDGE_TEST_ONLY": "StandIn.One"}, False, fails, fails),
            ({**failing, "GTEST_REPEAT": "0"}, False, fails, fails),
            ({**failing, "GTEST_TOTAL_SHARDS": "2", "GTEST_SHARD_INDEX": "1"}, False, fails, fails),
            ({"GTEST_ALSO_RUN_DISABLED_TESTS": "1"}, True, passed, "100% tests passed"),
            ({"STAND_IN_MODE": "skip"}, True, passed, "StandIn.Two (Skipped)"),
            # Google Test said the tests skipped, and ctest took that for the verdict.
            ({"STAND_IN_MODE": "environment-fails"}, False, "it ended with status 1", "StandIn.Two (Failed)"),
            ({"STAND_IN_MODE": "skip-then-fail"}, False, "it ended with status 1", "StandIn.Two (Failed)"),
            ({"STAND_IN_MODE": "exit-during"}, False, "it ended without reporting its tests", unreported),
            ({"STAND_IN_MODE": "exit-before"}, False, "it lists no tests", unreported),
            ({"STAND_IN_MODE": "crash-at-start"}, False, "its tests could not be listed",
             "The test program was ended by signal SIGABRT."),
        ]
        builds = {}
        for variables, passes, shuffled_says, ctest_says in rows:
            with self.subTest(variables=variables):
                environment = {**os.environ, **variables}
                # The build lists the tests in the caller's environment too.
                listing = tuple(sorted((name, value) for name, value in variables.items()
                                       if name.startswith(("GTEST_", "TESTBRIDGE_"))))
                if listing not in builds:
                    builds[listing] = self.build({**os.environ, **dict(listing)})
                build = builds[listing]
                self.assertEqual(sorted(load_runner().tests_matched(build, "^StandIn")),
                                 ["StandIn.Off", "StandIn.One", "StandIn.Two"])
                for command, says in [([sys.executable, RUNNER, build, "7"], shuffled_says),
                                      (["ctest", "--test-dir", build, "--output-on-failure", "--no-tests=error"],
                                       ctest_says)]:
                    run = subprocess.run(command, capture_output=True, encoding="utf-8", env=environment, timeout=120)
                    output = run.stdout + run.stderr
                    self.assertEqual(run.returncode == 0, passes, output)
                    self.assertIn(says, output)

    # A script that runs a program's tests by a filter passed where the filter chose none.
    def test_the_keyring_script_fails_where_its_filter_chooses_no_test(self):
        run = subprocess.run(["bash", os.path.join(SOURCE, "tests/platform/private-keyring.sh"), PROGRAM, LAUNCHER],
                             capture_output=True, encoding="utf-8", timeout=120)
        if run.returncode == 77:
            self.skipTest(run.stdout)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("The test program ended with status 0 but did not report its test as run.", run.stdout)


if __name__ == "__main__":
    unittest.main()
