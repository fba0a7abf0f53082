#!/usr/bin/env python3
"""The real Plotwright program under Xvfb on a temporary data root: the
layouts written by the Python writer into <data root>/Bin are listed by
name (a damaged file is not), the shipped teeth definition is installed
there, and the program ends with exit code 0 when its "Close" command is
clicked, found by what its window map says the screen shows.

  plotwright_program_test.py <Plotwright> <source root>

A second start on a data root without a "Bin" folder makes it. A missing
Xvfb or xdotool fails the test under CI and skips it (exit 77) elsewhere.
With QM_UI_DOC_DIR set, a picture of the window is written there as
plotwright-program.png."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

PROGRAM, SOURCE = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(SOURCE, "main", "app", "tests"))
import smoke_test  # noqa: E402  (the display, program and window map helpers)

fail = smoke_test.fail
PIL = os.path.join(SOURCE, "print_layout", "model", "tests", "data", "pil_files.py")


def write_layout(path, name):
    layout = {"name": name, "description": "Made by the writer", "tiles": [
        {"type": "image", "rect": [0, 0, 100, 80], "id": 11, "modalities": ["PX"]},
        {"type": "text", "rect": [0, 80, 100, 100], "id": 12, "reference": 11, "template": "<IMAGEUID>"}]}
    subprocess.run([sys.executable, PIL, "--write", path, json.dumps(layout)], check=True)


def listed(entries):
    names = sorted(e["text"] for e in entries if e["kind"] == "layouts")
    return names if names else None


def run_once(display, base, root, expect):
    environment = smoke_test.environment_for(base, display, root)
    map_path = os.path.join(base, "window-map.txt")
    environment["QUILLMOSS_WINDOW_MAP"] = map_path
    run = smoke_test.Program(PROGRAM, display, environment)
    window_map = smoke_test.WindowMap(run, map_path, base)
    names = window_map.wait("the layouts %s" % expect, lambda entries: listed(entries) == expect and listed(entries))
    if names != expect:
        fail("listed %s, expected %s" % (names, expect))
    pictures = os.environ.get("QM_UI_DOC_DIR")
    if pictures:
        window = run.wait_window("^Plotwright$")
        run.picture(window, os.path.join(pictures, "plotwright-program.png"))
    window_map.command("Close")
    code = run.wait_exit()
    if code != 0:
        fail("Plotwright ended with exit code %d; it printed:\n%s" % (code, run.log_tail()))


def main():
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print("%s is missing" % tool)
            sys.exit(1 if os.environ.get("CI") == "true" else smoke_test.SKIP)
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="qm-plotwright-program-")
    try:
        root = os.path.join(base, "root")
        bin_folder = os.path.join(root, "Bin")
        os.makedirs(bin_folder)
        write_layout(os.path.join(bin_folder, "beta.PIL"), "Beta")
        write_layout(os.path.join(bin_folder, "alpha.PIL"), "alpha")
        # The two files of the in-process test's new layouts "a/b:c".
        write_layout(os.path.join(bin_folder, "a_b_c.PIL"), "a/b:c")
        write_layout(os.path.join(bin_folder, "a_b_c_2.PIL"), "a/b:c")
        with open(os.path.join(bin_folder, "damaged.PIL"), "wb") as damaged:
            damaged.write(b"not a layout")
        run_once(display, base, root, ["Beta", "a/b:c", "a/b:c", "alpha"])
        teeth = os.path.join(bin_folder, "OSP_TeethDefinition.TDF")
        shipped = os.path.join(SOURCE, "controls", "data", "OSP_TeethDefinition.TDF")
        if not os.path.exists(teeth) or open(teeth, "rb").read() != open(shipped, "rb").read():
            fail("the shipped teeth definition was not installed into %s" % bin_folder)
        # A data root without its "Bin": the program makes it and lists nothing.
        empty_root = os.path.join(base, "empty-root")
        os.makedirs(empty_root)
        environment = smoke_test.environment_for(base, display, empty_root)
        map_path = os.path.join(base, "window-map-2.txt")
        environment["QUILLMOSS_WINDOW_MAP"] = map_path
        run = smoke_test.Program(PROGRAM, display, environment)
        window_map = smoke_test.WindowMap(run, map_path, base)
        window_map.command("Close")
        code = run.wait_exit()
        if code != 0:
            fail("Plotwright ended with exit code %d on an empty data root" % code)
        if not os.path.isdir(os.path.join(empty_root, "Bin")):
            fail("the layouts folder was not made")
        print("listed the layouts, closed by Close, exit code 0")
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
