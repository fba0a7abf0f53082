#!/usr/bin/env python3
"""The real QuillmossKRM program under Xvfb with a "CaptureScripts.DAT" of
version 2 in the data root's "Bin" (written by the tests' own Python
writer): the start-up's capture script step, which runs before the first
start's set-up, refuses the file with the warning box "Unable To Read Capture
Scripts"; the program goes on through the set-up to its main window and
closes normally, and the file is left as it was.

  script_startup_smoke_test.py <QuillmossKRM> <source root>

Uses the start-up smoke test's display and program drivers. A missing Xvfb
or xdotool fails the test under CI and skips it (exit 77) elsewhere."""
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def main():
    program, source = sys.argv[1], sys.argv[2]
    sys.path.insert(0, os.path.join(source, "main", "app", "tests"))
    import smoke_test

    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                smoke_test.fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return SKIP

    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-scripts-")
    try:
        root = os.path.join(base, "root")
        os.makedirs(os.path.join(root, "Bin"))
        scripts = os.path.join(root, "Bin", "CaptureScripts.DAT")
        writer = os.path.join(source, "main", "capture", "tests", "data", "capture_scripts.py")
        subprocess.run([sys.executable, writer, "write", scripts, "version2"], check=True)
        with open(scripts, "rb") as f:
            before = f.read()
        env = smoke_test.environment_for(base, display, root)
        run = smoke_test.Program(program, display, env)
        run.wait_window("^Unable To Read Capture Scripts$")
        run.key("Return")
        run.wait_window("^RIZadiriv Initial Setup$")
        run.key("Return")
        prompt = run.wait_window("^Setup Application Shortcuts\\?$")
        run.xdotool("mousemove", "--window", prompt, "16", "215", "click", "1")
        run.key("Escape")
        run.wait_window("^Administrator Password$")
        run.type(smoke_test.PASSWORD)
        run.key("Tab")
        run.type(smoke_test.PASSWORD)
        run.key("Return")
        code = run.close_with_escape(run.wait_window("^RIZadiriv"))
        if code != 0:
            smoke_test.fail("exit code %d after closing the main dialog" % code)
        with open(scripts, "rb") as f:
            if f.read() != before:
                smoke_test.fail("the refused file was changed")
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
