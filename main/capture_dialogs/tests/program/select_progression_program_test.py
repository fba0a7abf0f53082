#!/usr/bin/env python3
"""The real QuillmossKRM under Xvfb, handed a bridged capture whose modality
is PROGRESSION by a second start: the capture layer's "Select Progression"
shows (found with xdotool) instead of the answer "The progression selection
is not available", its previews are the progression files of the program
folder (written by the control library's writer), and a click on the one
named "Front Teeth" (found through the window map) chooses it and closes the
window with no answer written yet, the capture going on to the worklist page.

  select_progression_program_test.py <QuillmossKRM> <source root>

With QM_CAPTURE_DOC_DIR set, docs/select-progression-program.png is written.
A missing Xvfb, xdotool or ImageMagick fails the test under CI and skips it
(exit 77) elsewhere."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else ""
sys.path.insert(0, os.path.join(SOURCE, "main", "app", "tests"))
import smoke_test  # noqa: E402  (the program, display and window map helpers)

NAMES = ["Front Teeth", "Bitewings", "Full Mouth"]
NOT_AVAILABLE = "The progression selection is not available"


def fail(message):
    smoke_test.fail(message)


def main():
    program = sys.argv[1]
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-select-progression-")
    folder = os.path.join(base, "work")
    os.makedirs(folder)
    run = None
    handed = None
    try:
        root = smoke_test.first_start(program, display, base, None)
        subprocess.run([sys.executable, os.path.join(SOURCE, "controls", "tests", "data", "write_progressions.py"),
                        "--named", os.path.join(root, "Bin")] +
                       ["%s.Progression=%s" % (name, name) for name in NAMES], check=True)
        env = smoke_test.environment_for(base, display, root)
        env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, "window.map")
        run = smoke_test.Program(program, display, env)
        run.wait_window("^RIZadiriv")
        result = os.path.join(base, "bridged.txt")
        # The second start returns when the running program has run the
        # command, and this one waits in Select Progression for the operator:
        # it runs on while the window is answered (unless the program was
        # still starting, which keeps the command and lets it go at once).
        handed = subprocess.Popen([program, "/BRIDGEDCAPTURE",
                                   "SMITH, JOHN::12;QM_BRIDGED_DONE;%s;PROGRESSION;T" % result],
                                  env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 60
        chooser = None
        while time.time() < deadline and chooser is None:
            if handed.poll() not in (None, 0):
                fail("the start with BRIDGEDCAPTURE ended with %d" % handed.returncode)
            if os.path.exists(result):
                with open(result, encoding="latin-1") as f:
                    answer = f.read().strip()
                if answer:
                    fail("the bridged capture answered %r instead of showing Select Progression" % answer)
            found = run.xdotool("search", "--onlyvisible", "--name", "^Select Progression$", check=False)
            chooser = found.splitlines()[0] if found else None
            time.sleep(0.1)
        if chooser is None:
            fail("no window 'Select Progression' within 60 s")
        screen_map = smoke_test.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], folder)
        previews = screen_map.wait("the progression previews", lambda entries: [
            e for e in entries if e["kind"] == "progressions" and e["title"] == "Select Progression"])
        shown = sorted(e["text"] for e in previews)
        if shown != sorted(NAMES):
            fail("the previews show %s, not the program folder's %s" % (shown, sorted(NAMES)))
        if os.environ.get("QM_CAPTURE_DOC_DIR"):
            time.sleep(0.5)  # (the charts paint after the window shows)
            run.picture(chooser, os.path.join(os.path.abspath(os.environ["QM_CAPTURE_DOC_DIR"]),
                                              "select-progression-program.png"))
        front = next(e for e in previews if e["text"] == "Front Teeth")
        smoke_test.click_screen(run, front["rect"])
        deadline = time.time() + 30
        while time.time() < deadline and run.xdotool("search", "--onlyvisible", "--name", "^Select Progression$",
                                                      check=False):
            time.sleep(0.1)
        if run.xdotool("search", "--onlyvisible", "--name", "^Select Progression$", check=False):
            fail("a click on the 'Front Teeth' preview did not choose it")
        # Answered: the command has run, and the second start ends.
        try:
            handed.wait(20)
        except subprocess.TimeoutExpired:
            fail("the start with BRIDGEDCAPTURE did not end after Select Progression was answered")
        if handed.returncode != 0:
            fail("the start with BRIDGEDCAPTURE ended with %d" % handed.returncode)
        # The chosen progression goes on to the worklist page's capture: no answer yet.
        screen_map.wait("the worklist page", lambda entries: any(
            e["kind"] in ("buttons", "commands") and e["text"] == "Capture Images" for e in entries))
        if os.path.exists(result):
            with open(result, encoding="latin-1") as f:
                answer = f.read().strip()
            if answer == NOT_AVAILABLE or answer:
                fail("the bridged capture answered %r after the choice" % answer)
        print("PASS")
        return 0
    finally:
        if handed and handed.poll() is None:
            handed.kill()
            handed.wait(10)
        if run and run.process.poll() is None:
            run.process.kill()
            run.process.wait(10)
        display.close()
        if not os.environ.get("QM_KEEP"):
            shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
