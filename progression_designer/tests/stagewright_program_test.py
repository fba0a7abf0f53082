#!/usr/bin/env python3
"""The real Stagewright program under Xvfb on a temporary data root, driven
with xdotool clicks and typing: twice a progression "Bite wings" of two shots
made by clicking teeth, saved as "Bite wings.Progression" and
"Bite wings_2.Progression" and checked with the Python reader; the program
ends with Esc.

  stagewright_program_test.py <Stagewright> <source root>
  stagewright_program_test.py --make <display> <name>

The second form makes one progression in a Stagewright already running on
the display (started by another program) and closes it: the designer
command's test uses it. The places clicked are those of the designer's
windows on the 1280 x 1024 screen, where they open maximised.

A missing Xvfb or xdotool fails the test under CI and skips it (exit 77)
elsewhere. With QM_UI_DOC_DIR set, a picture of the list is written there."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "main", "app", "tests"))
from smoke_test import SKIP, Display, fail  # noqa: E402  (the display and failure helpers)

# Client points of the maximised windows (the screen's top-left corner).
CREATE = (140, 22)
NAME_EDIT = (418, 38)
ADD_SHOT = (104, 23)
SHOT_OK = (747, 810)
PROGRESSION_OK = (864, 982)
# Upper teeth in the shot dialog: universal numbers 2, 3, 14 and 15.
TEETH = {2: (268, 360), 3: (323, 360), 14: (944, 360), 15: (998, 360)}


class Driver:
    def __init__(self, display_name):
        self.env = dict(os.environ, DISPLAY=display_name)

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True, text=True).stdout.strip()

    def window(self, title):
        found = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % title)
        return found.split("\n")[0] if found else ""

    def wait_window(self, title, shown=True, timeout=30, process=None):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if bool(self.window(title)) == shown:
                # Let the window finish its first paint and layout.
                time.sleep(0.4)
                return
            if process is not None and process.poll() is not None:
                fail("Stagewright ended (exit code %d) while waiting for %s" % (process.returncode, title))
            time.sleep(0.1)
        fail("the window %s did not %s" % (title, "show" if shown else "close"))

    def click(self, point):
        self.xdotool("mousemove", "--sync", str(point[0]), str(point[1]))
        self.xdotool("click", "1")
        time.sleep(0.15)

    def make_progression(self, name, shots, process=None):
        self.wait_window("Stagewright", process=process)
        self.click(CREATE)
        self.wait_window("Progression", process=process)
        self.click(NAME_EDIT)
        self.xdotool("type", "--delay", "20", name)
        for teeth in shots:
            self.click(ADD_SHOT)
            self.wait_window("Shot Definition", process=process)
            for tooth in teeth:
                self.click(TEETH[tooth])
            self.click(SHOT_OK)
            self.wait_window("Shot Definition", shown=False, process=process)
        self.click(PROGRESSION_OK)
        self.wait_window("Progression", shown=False, process=process)

    def close(self):
        window = self.window("Stagewright")
        if window:
            self.xdotool("windowfocus", "--sync", window)
            self.xdotool("key", "Escape")


def read_progression(source, path):
    out = subprocess.run(["python3", os.path.join(source, "controls", "tests", "data", "write_progressions.py"),
                          "--read", path], capture_output=True, text=True, check=True).stdout
    return dict(line.split("=", 1) for line in out.splitlines() if "=" in line)


def run(program, source):
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print("%s is missing" % tool)
            sys.exit(1 if os.environ.get("CI") == "true" else SKIP)
    display = Display()
    base = tempfile.mkdtemp(prefix="qm-stagewright-program-")
    try:
        root = os.path.join(base, "root")
        bin_folder = os.path.join(root, "Bin")
        os.makedirs(bin_folder)
        shutil.copy(os.path.join(source, "controls", "data", "OSP_TeethDefinition.TDF"), bin_folder)
        home = os.path.join(base, "home")
        os.makedirs(home)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_", "WAYLAND"))}
        env.update({"HOME": home, "DISPLAY": display.name, "QUILLMOSS_DATA_ROOT": root,
                    "XDG_RUNTIME_DIR": os.path.join(base, "runtime")})
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        driver = Driver(display.name)
        log = open(os.path.join(base, "program.log"), "ab")
        for copy in range(2):
            process = subprocess.Popen([program], cwd=base, env=env, stdout=log, stderr=log)
            driver.make_progression("Bite wings", [(2, 3), (14, 15)], process)
            if copy == 1 and os.environ.get("QM_UI_DOC_DIR"):
                subprocess.run(["import", "-display", display.name, "-window", "root",
                                os.path.join(os.environ["QM_UI_DOC_DIR"], "stagewright-program.png")])
            driver.close()
            try:
                code = process.wait(20)
            except subprocess.TimeoutExpired:
                process.kill()
                fail("Stagewright did not end after Esc")
            if code != 0:
                fail("exit code %d" % code)
        files = sorted(f for f in os.listdir(bin_folder) if f.endswith(".Progression"))
        if files != ["Bite wings.Progression", "Bite wings_2.Progression"]:
            fail("files %s" % files)
        for name in files:
            read = read_progression(source, os.path.join(bin_folder, name))
            expected = {"version": "2", "name": "Bite wings", "count": "2", "pairs": "0", "trailing": "0"}
            for key, value in expected.items():
                if read.get(key) != value:
                    fail("%s: %s is %r, not %r (%s)" % (name, key, read.get(key), value, read.get("error")))
            # Shot 2 captures teeth 14 and 15: the adult mask's bits 13 and 14 at offset 32.
            if read["step_1"][64:80] != "0060000000000000" or read["step_0"][64:80] != "0600000000000000":
                fail("%s: the teeth of the shots are %s and %s" % (name, read["step_0"][64:80], read["step_1"][64:80]))
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("ok")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--make":
        driver = Driver(sys.argv[2])
        try:
            driver.make_progression(sys.argv[3], [(2, 3), (14, 15)])
        finally:
            # Whatever happened, the program that waits for the designer gets it back.
            driver.close()
            deadline = time.time() + 10
            while driver.window("Stagewright") and time.time() < deadline:
                time.sleep(0.1)
            for window in driver.xdotool("search", "--name", ".").split():
                driver.xdotool("windowkill", window)
        return
    run(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))


if __name__ == "__main__":
    main()
