#!/usr/bin/env python3
"""The real Verback program under Xvfb, driven with xdotool: copied into a
folder of its own, it lists the backups of the "Backups" folder beside it and
ends with Esc; without that folder it shows "No Backups Available" and ends
once the box is answered, changing nothing.

  verback_program_test.py <Verback> <abu_files.py>

A missing Xvfb or xdotool fails the test under CI and skips it (exit 77)
elsewhere."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "main", "app", "tests"))
from smoke_test import SKIP, Display, fail  # noqa: E402  (the display and failure helpers)


def run_case(program, display, base, with_backups, writer):
    folder = os.path.join(base, "with" if with_backups else "without")
    os.makedirs(folder)
    tool = os.path.join(folder, "Verback")
    shutil.copy2(program, tool)
    installed = os.path.join(folder, "Main.cfg")
    with open(installed, "w") as f:
        f.write("installed")
    if with_backups:
        os.makedirs(os.path.join(folder, "Backups"))
        subprocess.run(["python3", writer, "write", os.path.join(folder, "Backups", "Main.ABU"),
                        '{"name":"Main.cfg","major":3,"minor":1,"build":7,"data_hex":"6f6c646572"}'], check=True)
    home = os.path.join(base, "home")
    os.makedirs(home, exist_ok=True)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_", "WAYLAND"))}
    env.update({"HOME": home, "DISPLAY": display.name, "XDG_RUNTIME_DIR": os.path.join(base, "runtime")})
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    log = open(os.path.join(base, "program.log"), "ab")
    # Started through a relative path from elsewhere: the folder is the program's own.
    process = subprocess.Popen([os.path.relpath(tool, base)], cwd=base, env=env, stdout=log, stderr=log)

    def xdotool(*arguments):
        return subprocess.run(["xdotool", *arguments], env=env, capture_output=True, text=True).stdout.strip()

    title = "^Orvane Verback$" if with_backups else "^No Backups Available$"
    deadline = time.time() + 30
    window = ""
    while not window and time.time() < deadline:
        if process.poll() is not None:
            fail("Verback ended (exit code %d) before its window" % process.returncode)
        window = xdotool("search", "--onlyvisible", "--name", title).split("\n")[0]
        time.sleep(0.1)
    if not window:
        fail("no window %s" % title)
    xdotool("windowfocus", "--sync", window)
    time.sleep(0.3)
    xdotool("key", "Escape" if with_backups else "Return")
    try:
        code = process.wait(20)
    except subprocess.TimeoutExpired:
        process.kill()
        fail("Verback did not end after the key (%s)" % title)
    if code != 0:
        fail("exit code %d" % code)
    with open(installed) as f:
        if f.read() != "installed":
            fail("the installed file changed")


def main():
    program, writer = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print("%s is missing" % tool)
            sys.exit(1 if os.environ.get("CI") == "true" else SKIP)
    display = Display()
    base = tempfile.mkdtemp(prefix="qm-verback-program-")
    try:
        run_case(program, display, base, True, writer)
        run_case(program, display, base, False, writer)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
