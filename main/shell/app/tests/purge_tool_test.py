#!/usr/bin/env python3
"""The start page's Purge Images tool in the real QuillmossKRM under Xvfb,
clicked with xdotool on a data root whose computer has forwarding and
purging switched on: No to the first question ends it; Yes to both
questions purges and reports in "Purge Files"; the program goes on.

  purge_tool_test.py <QuillmossKRM> <source root>

With QM_SHELL_DOC_DIR set, the report's picture is written there. A missing
Xvfb or xdotool fails the test under CI and skips it (exit 77) elsewhere."""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail
# Where the tools list shows its entries on the 1280 x 1024 screen, with
# forwarding on and no sign-in: "Forward images" first, "Purge Images" next.
TOOLS_BUTTON = ("150", "633")
PURGE_ENTRY = ("400", "675")


def gone(run, name, timeout=5):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if not run.xdotool("search", "--onlyvisible", "--name", name, check=False):
            return True
        time.sleep(0.1)
    return False


def open_purge(run, main_window):
    run.xdotool("windowfocus", "--sync", main_window)
    run.xdotool("mousemove", "--window", main_window, *TOOLS_BUTTON, "click", "1")
    time.sleep(0.8)
    run.xdotool("mousemove", *PURGE_ENTRY, "click", "1")
    return run.wait_window("^Purge Images$", 15)


def main():
    program, source = sys.argv[1], sys.argv[2]
    pictures = os.environ.get("QM_SHELL_DOC_DIR")
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-purge-")
    try:
        root = smoke_test.first_start(program, display, base, None)
        computer = glob.glob(os.path.join(root, "Configs", "*_Configuration.CFG"))[0]
        spec = os.path.join(base, "spec.json")
        with open(spec, "w") as f:
            # set-up done, shortcut question answered, forwarding (94) and purging (106) on
            json.dump({"values": {"48": 1, "49": 1, "94": 1, "106": 1}}, f)
        writer = os.path.join(source, "main", "shell", "configuration", "tests", "data", "configuration_files.py")
        subprocess.run([sys.executable, writer, "make", "computer", computer, spec], check=True)

        env = smoke_test.environment_for(base, display, root)
        run = smoke_test.Program(program, display, env)
        main_window = run.wait_window("^RIZadiriv")
        time.sleep(0.5)

        first = open_purge(run, main_window)
        run.xdotool("windowfocus", "--sync", first)
        run.key("n")  # No: nothing more is asked
        if not gone(run, "^Purge Images$"):
            fail("the first question stayed after No")
        time.sleep(0.5)
        if run.xdotool("search", "--onlyvisible", "--name", "^ARE YOU SURE YOU WANT TO PURGE IMAGES$", check=False):
            fail("No to the first question still asked the second")

        first = open_purge(run, main_window)
        run.xdotool("windowfocus", "--sync", first)
        run.key("y")
        second = run.wait_window("^ARE YOU SURE YOU WANT TO PURGE IMAGES$", 15)
        run.xdotool("windowfocus", "--sync", second)
        run.key("y")
        report = run.wait_window("^Purge Files$", 15)
        time.sleep(0.3)
        run.picture(report, pictures and os.path.join(os.path.abspath(pictures), "purge-files.png"))
        run.xdotool("windowfocus", "--sync", report)
        run.key("Return")
        if not gone(run, "^Purge Files$"):
            fail("the report stayed after OK")
        if run.process.poll() is not None:
            fail("the program ended after the purge")
        run.xdotool("windowfocus", "--sync", main_window)
        run.key("Escape")
        code = run.wait_exit()
        if code != 0:
            fail("exit code %d after the purge" % code)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
