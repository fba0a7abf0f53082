#!/usr/bin/env python3
"""A new user's first day in the real QuillmossKRM under Xvfb, as the README
tells it, driven with xdotool: no capture device ships, so the sample images
the data root ships in "Samples" are imported through the start page's
Import Images; View Images finds them, View Study shows their thumbnails, a
double click opens one on the single-image page, where the viewer's tool
bar zooms in and Labels > Measure measures in millimetres. Sending to a
server needs the administrator's "Enable imaging forwarding on this
computer.": without it neither the start page nor the images' operations
offer forwarding, with it both do.

  first_day_test.py <QuillmossKRM> <source root>

With QM_SHELL_DOC_DIR set, the windows' pictures are written there. A missing
Xvfb, xdotool or ImageMagick fails the test under CI and skips it (exit 77)
elsewhere."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke_test  # noqa: E402  (the program and display helpers)
import start_page_command_test  # noqa: E402  (configuration fields written)

fail = smoke_test.fail
SAMPLES = 4


def find(entries, kind, text=None, contains=None):
    return next((e for e in entries if e["kind"] == kind and (text is None or e["text"] == text) and
                 (contains is None or contains in e["text"])), None)


def answer(run, title):
    window = run.wait_window("^%s$" % title, 20)
    run.xdotool("windowfocus", "--sync", window)
    time.sleep(0.2)
    return window


def region(run, crop):
    """The screen's pixels in the crop (WxH+X+Y), as ImageMagick's raw grey bytes."""
    return subprocess.run(["import", "-window", "root", "-crop", crop, "+repage", "-colorspace", "Gray", "gray:-"],
                          env=run.environment, capture_output=True, check=True).stdout


def region_changed(run, crop, before, timeout=5):
    """Whether the screen's pixels in the crop differ from before within the time."""
    deadline = time.time() + timeout
    while True:
        if region(run, crop) != before:
            return True
        if time.time() >= deadline:
            return False
        time.sleep(0.1)


def list_closed(screen_map):
    """Waits until no pop-up list of commands shows."""
    screen_map.wait("the list to close", lambda es: not [e for e in es if e["kind"] == "commands" and
                                                         e["title"] == ""])


def import_samples(run, screen_map, root, pictures, folder=None, count=SAMPLES):
    """Import Images of the data root's samples, or of the count of images in another folder."""
    screen_map.command("Advanced User Tools")
    screen_map.command("Import Images")
    # The import options are not asked for (an administrator's setting), and
    # the default imports the files as they are: the program asks first.
    answer(run, "Import Images As Is")
    run.key("Return")
    chooser = answer(run, "Copy Images To Database")
    run.key("ctrl+a")
    run.type(folder or os.path.join(root, "Samples"))
    if pictures:
        run.picture(chooser, os.path.join(pictures, "first-day-import-folder.png"))
    run.key("Return")
    report = answer(run, "Import DICOM Images")
    text = subprocess.run(["xdotool", "getwindowname", report], env=run.environment, capture_output=True,
                          text=True).stdout
    logs = sorted(glob.glob(os.path.join(root, "Logs", "*COPY*.LOG")))
    log = open(logs[-1], encoding="latin-1").read() if logs else ""
    if log.count("SUCCESS") != count:
        fail("the import log does not name %d imported images (%s):\n%s" % (count, text, log[-1500:]))
    run.key("Return")


def open_study(run, screen_map, description="Sample study", count=SAMPLES, kind="tiles"):
    """The study of that description found by the query and shown, once count entries of that kind (its mount's
    tiles, or its list of thumbnails) show; those entries."""
    screen_map.command("View Images")
    screen_map.command("Query For Images")
    study = screen_map.wait("the row of '%s'" % description, lambda es: find(es, "rows", contains=description))
    smoke_test.click_screen(run, study["rect"])
    screen_map.command("View Study")
    tiles = screen_map.wait("the %d %s" % (count, kind),
                            lambda es: (lambda t: t if len(t) == count else None)(
                                [e for e in es if e["kind"] == kind]))
    return tiles


def operations(run, screen_map):
    """The entries of the retrieved-images page's Image Operations list; the list is closed again."""
    screen_map.command("Image Operations")
    entries = screen_map.wait("the Image Operations list", lambda es: (lambda found: found if found else None)(
        [e["text"] for e in es if e["kind"] == "commands" and e["title"] == ""]))
    time.sleep(0.3)
    entries = [e["text"] for e in screen_map.read() if e["kind"] == "commands" and e["title"] == ""]
    run.xdotool("mousemove", "--sync", "700", "40", "click", "1")
    list_closed(screen_map)
    return entries


def single_image_tools(run, screen_map, tiles, pictures):
    smoke_test.click_screen(run, sorted(tiles, key=lambda t: t["rect"][0])[0]["rect"], repeat=2)
    screen_map.wait("the single-image page", lambda es: find(es, "buttons", "Labels"))
    time.sleep(1)
    labels = find(screen_map.read(), "buttons", "Labels")["rect"]
    go_back = find(screen_map.read(), "buttons", "Go Back")["rect"]
    # The viewer lies between the command buttons and the strip below it.
    top, bottom = labels[3] + 10, go_back[1] - 90
    viewer = "%dx%d+%d+%d" % (600, bottom - top, 220, top)
    before = region(run, viewer)
    # The tab at the viewer's lower left slides its tool bar out; its fourth button zooms in.
    bar = [e for e in screen_map.read() if e["kind"] == "buttons" and e["text"] == "" and
           e["rect"][3] - e["rect"][1] == 40 and e["rect"][0] < 60]
    if not bar:
        fail("the viewer's tool bar is not in the window map")
    row = bar[0]["rect"]
    # (The closed bar leaves only the tab, over the left of its first button.)
    run.xdotool("mousemove", "--sync", str(row[0] + 7), str((row[1] + row[3]) // 2), "click", "1")
    time.sleep(1)
    if pictures:
        run.picture("root", os.path.join(pictures, "first-day-viewer-tools.png"), "1040x700+0+0")
    zoom_in = (row[0] + 3 * 40, row[1], row[0] + 4 * 40, row[3])
    smoke_test.click_screen(run, zoom_in)
    if not region_changed(run, viewer, before):
        fail("the tool bar's zoom-in button left the image as it was (bar %r)" % (row,))
    # Zoom to fit (the third button) before measuring.
    smoke_test.click_screen(run, (row[0] + 2 * 40, row[1], row[0] + 3 * 40, row[3]))
    time.sleep(0.8)

    screen_map.command("Labels")
    screen_map.command("Measure")
    time.sleep(0.5)
    y = (top + bottom) // 2 - 60
    before = region(run, viewer)
    run.xdotool("mousemove", "--sync", "420", str(y), "click", "1")
    for x in range(440, 621, 30):
        run.xdotool("mousemove", "--sync", str(x), str(y))
        time.sleep(0.05)
    run.xdotool("click", "--repeat", "2", "--delay", "80", "1")
    if not region_changed(run, viewer, before):
        fail("the measurement left the image as it was")
    if pictures:
        run.picture("root", os.path.join(pictures, "first-day-measurement.png"), "1040x700+0+0")
    # Going back asks to save the label with the image.
    screen_map.command("Go Back")
    answer(run, "The Image Was Modified")
    run.key("y")
    screen_map.wait("the retrieved-images page again", lambda es: find(es, "commands", "Image Operations"))


def start(program, display, base, root, name):
    env = smoke_test.environment_for(base, display, root)
    env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, name + ".map")
    run = smoke_test.Program(program, display, env)
    screen_map = smoke_test.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], base)
    main = run.wait_window("^RIZadiriv")
    screen_map.wait("the start page", smoke_test.start_page)
    return run, screen_map, main


def close(run, screen_map, main):
    """Back to the start page (Go Back, page by page), then Escape closes the main window."""
    smoke_test.back_to_start_page(screen_map)
    run.xdotool("windowfocus", "--sync", main)
    run.key("Escape")
    code = run.wait_exit()
    if code != 0:
        fail("exit code %d after closing the main window" % code)


def main():
    program, source = sys.argv[1], sys.argv[2]
    pictures = os.environ.get("QM_SHELL_DOC_DIR")
    pictures = pictures and os.path.abspath(pictures)
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-first-day-")
    try:
        root = smoke_test.set_up_root(program, display, base)
        if len(glob.glob(os.path.join(root, "Samples", "*.DCM"))) != SAMPLES:
            fail("the first start did not put the %d sample images into the data root" % SAMPLES)
        computer = glob.glob(os.path.join(root, "Configs", "*_Configuration.CFG"))[0]
        start_page_command_test.write_fields(source, "computer", computer, {"48": 1, "49": 1})

        run, screen_map, main_window = start(program, display, base, root, "first")
        if screen_map.poll(lambda es: find(es, "commands", "Forward images"), 0.5):
            fail("the start page offers forwarding before it is enabled")
        import_samples(run, screen_map, root, pictures)
        tiles = open_study(run, screen_map)
        if pictures:
            run.picture(main_window, os.path.join(pictures, "first-day-retrieved-images.png"))
        if "Forward Selected Images Now" in operations(run, screen_map):
            fail("the images can be forwarded before forwarding is enabled")
        single_image_tools(run, screen_map, tiles, pictures)
        close(run, screen_map, main_window)

        # The administrator's setting (Preferences, Image Forwarding: "Enable
        # imaging forwarding on this computer.") is field 94; the file is
        # written afresh, so the set-up's answers (48, 49) go with it.
        start_page_command_test.write_fields(source, "computer", computer, {"48": 1, "49": 1, "94": 1})
        run, screen_map, main_window = start(program, display, base, root, "second")
        screen_map.command("Advanced User Tools")
        screen_map.wait("the start page's Forward images", lambda es: find(es, "commands", "Forward images"))
        run.xdotool("mousemove", "--sync", "700", "150", "click", "1")
        list_closed(screen_map)
        open_study(run, screen_map)
        entries = operations(run, screen_map)
        if "Forward Selected Images Now" not in entries:
            fail("with forwarding enabled, Image Operations offers %s" % entries)
        close(run, screen_map, main_window)
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
