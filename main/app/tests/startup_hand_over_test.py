#!/usr/bin/env python3
"""The hand-over of a second start while the real QuillmossKRM is still
starting, under Xvfb: after a first start, the image database's record file
is cut inside its header, so the next start stops on the question whether to
rebuild it. While that question is open a second start hands over PFL; it
returns at once, and nothing runs until the question is answered with its
default (No: the database stays off-line and the file is left as it was).
Then the held PFL runs and its result file says that the database is
off-line, which an answer of no images could not be told from, with a
reason of its own (not an earlier failure's). A PFL handed over once the
program runs gets the same answer.

  startup_hand_over_test.py <QuillmossKRM> <source root>

A missing Xvfb or xdotool fails the test under CI and skips it (exit 77)
elsewhere."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail
# The reason is the answer's own, never the text of an earlier failure.
OFFLINE = "ERROR(DATABASE OFF-LINE);The image database is off-line\n"


def hand_over_pfl(program, env, result, event):
    if os.path.exists(result):
        os.remove(result)
    handed = subprocess.run([program, "/PFL", "DOE, JOHN::QM-61;%s;%s" % (event, result)], env=env,
                            capture_output=True, timeout=30)
    if handed.returncode != 0:
        fail("the second start with PFL ended with %d: %s" % (handed.returncode, handed.stderr.decode(errors="replace")))


def wait_answer(result, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(result):
            with open(result, encoding="latin-1") as f:
                text = f.read()
            if text:
                return text
        time.sleep(0.1)
    fail("no answer in %s within %d s" % (result, timeout))


def main():
    program = sys.argv[1]
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-handover-")
    try:
        root = smoke_test.first_start(program, display, base, None)
        record = os.path.join(root, "Databases", "KRMDatabase.KRMDB")
        os.truncate(record, 8)
        with open(record, "rb") as f:
            damaged = f.read()
        env = smoke_test.environment_for(base, display, root)
        run = smoke_test.Program(program, display, env)
        question = run.wait_window("^Damaged Database$")
        result = os.path.join(base, "answer.txt")
        started = time.time()
        hand_over_pfl(program, env, result, "QMStartupHandOver")
        if time.time() - started > 10:
            fail("the second start waited %.1f s for the open start-up question" % (time.time() - started))
        time.sleep(1.0)
        if os.path.exists(result):
            fail("the handed-over command ran while the start-up question was open")
        run.xdotool("windowfocus", "--sync", question)
        run.key("Return")  # the default: No, stay off-line
        run.wait_window("^RIZadiriv")
        answer = wait_answer(result)
        if answer != OFFLINE:
            fail("the held PFL answered %r" % answer)
        with open(record, "rb") as f:
            if f.read() != damaged:
                fail("the damaged record file was changed")

        # Once running, a handed-over command runs at once and says the same.
        hand_over_pfl(program, env, result, "QMRunningHandOver")
        answer = wait_answer(result)
        if answer != OFFLINE:
            fail("the PFL of the running program answered %r" % answer)
        code = run.close_with_escape(run.wait_window("^RIZadiriv"))
        if code != 0:
            fail("exit code %d" % code)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
