#!/usr/bin/env python3
"""The query page in the real QuillmossKRM under Xvfb, driven with xdotool:
after the first start, a second start shows the start page; its "View Images"
button opens the query page, which shows its navy "Go Back" button at the
bottom right of the window; a click on it brings the start page back, and
Escape ends the program with exit code 0.

  page_smoke_test.py <QuillmossKRM> <source root>

With QM_PAGES_DOC_DIR set, the page's picture is written there. A missing
Xvfb, xdotool or ImageMagick fails the test under CI and skips it (exit 77)
elsewhere."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                             "..")
sys.path.insert(0, os.path.join(SOURCE, "main", "app", "tests"))
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail
# The start page's "View Images" button in the main window (docs/main-dialog.png).
VIEW_IMAGES = ("517", "377")


def pixels(run, window, folder):
    """The window's picture as (width, height, RGB bytes) through a binary PPM."""
    path = os.path.join(folder, "window.ppm")
    subprocess.run(["import", "-window", window, "-depth", "8", path], env=run.environment, check=True)
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    position = 0
    while len(fields) < 4:  # magic, width, height, maximum
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        fail("unexpected picture header %r" % fields)
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[position + 1:position + 1 + width * height * 3]


def navy_in_bottom_right(run, window, folder):
    """How many pixels of the window's bottom right quarter are the leave button's navy."""
    width, height, rgb = pixels(run, window, folder)
    count = 0
    for y in range(height // 2, height):
        row = y * width * 3
        for x in range(width // 2, width):
            r, g, b = rgb[row + x * 3], rgb[row + x * 3 + 1], rgb[row + x * 3 + 2]
            if r < 40 and g < 40 and 90 <= b <= 170:
                count += 1
    return count


def main():
    program = sys.argv[1]
    pictures = os.environ.get("QM_PAGES_DOC_DIR")
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-page-smoke-")
    try:
        root = smoke_test.first_start(program, display, base, None)
        env = smoke_test.environment_for(base, display, root)
        run = smoke_test.Program(program, display, env)
        main_window = run.wait_window("^RIZadiriv")
        time.sleep(0.7)
        before = navy_in_bottom_right(run, main_window, base)
        if before > 500:
            fail("the start page already shows %d navy pixels at the bottom right" % before)
        run.xdotool("mousemove", "--window", main_window, *VIEW_IMAGES, "click", "1")
        deadline = time.time() + 10
        shown = 0
        # The button's navy ground less its caption.
        while time.time() < deadline and shown < 1200:
            time.sleep(0.3)
            shown = navy_in_bottom_right(run, main_window, base)
        if shown < 1200:
            fail("no Go Back button after View Images (%d navy pixels)" % shown)
        if run.process.poll() is not None:
            fail("the program ended on opening the page")
        if pictures:
            run.picture(main_window, os.path.join(os.path.abspath(pictures), "query-page-program.png"))
        # Go Back sits 30 pixels left of the page's right edge and 5 above its bottom,
        # 150 by 48: find its centre as the centre of the navy pixels.
        width, height, rgb = pixels(run, main_window, base)
        xs, ys = [], []
        for y in range(height // 2, height):
            for x in range(width // 2, width):
                i = (y * width + x) * 3
                if rgb[i] < 40 and rgb[i + 1] < 40 and 90 <= rgb[i + 2] <= 170:
                    xs.append(x)
                    ys.append(y)
        centre = (str((min(xs) + max(xs)) // 2), str((min(ys) + max(ys)) // 2))
        run.xdotool("mousemove", "--window", main_window, *centre, "click", "1")
        deadline = time.time() + 10
        while time.time() < deadline and shown > 500:
            time.sleep(0.3)
            shown = navy_in_bottom_right(run, main_window, base)
        if shown > 500:
            fail("Go Back left the page showing (%d navy pixels)" % shown)
        code = run.close_with_escape(main_window)
        if code != 0:
            fail("exit code %d after the page was shown" % code)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
