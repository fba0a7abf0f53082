#!/usr/bin/env python3
"""Study layouts through the real QuillmossKRM under Xvfb, driven with xdotool
as an operator would: a sign-in, IMPORT of a full-mouth series of 18
intraoral images and one photograph written by pydicom, the start page's View
Images, a query of the patient, View, and on the retrieved-images page the
view modes chosen from the page's command list.

  study_mount_program_test.py <QuillmossKRM> <source root> CASE

CASE mount: "View Images Grouped Anatomically" shows the series as a dental
mount (maxillary row, bitewings, mandibular row, each ordered along the
arch); a tile click selects that tile alone; the layout strip's thumbnails
switch between the two series' layouts; "Display Image Bar" opens the image
bar holding both mounts; a tile's double click opens the single-image page
with that image, where the strip's thumbnail of the mount opens the layout
tile dialog and a tile chosen there becomes the page's image.

CASE mixed: a print image layout file "Study IO and XC.PIL" in <data root>/Bin
(written by the layout tests' struct writer) and "View Images Grouped As
Mixed Modality Studies" show the study through that layout: its two tiles in
the file's proportions, the photograph in the XC tile, the intraoral images
in the IO tile.

The program keeps a map of what its self-drawn lists and views show
(QUILLMOSS_WINDOW_MAP): commands, tiles and thumbnails are found by their
captions and image names there, never at places measured once. With
QM_PAGES_DOC_DIR set, the windows are pictured there; with
QM_PICTURE_ON_FAILURE_DIR set, a wait that fails leaves its picture there. A
missing Xvfb, xdotool, ImageMagick or a Python with pydicom fails the test
under CI and skips it (exit 77) elsewhere."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = sys.argv[2]
sys.path.insert(0, os.path.join(SOURCE, "main", "app", "tests"))
sys.path.insert(0, os.path.join(SOURCE, "main", "pages", "tests"))
import import_test  # noqa: E402  (IMPORT through the command line)
import page_smoke_test  # noqa: E402  (screen pixels)
import single_image_program_test as pages  # noqa: E402  (the query road and screen helpers)
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail
PAGES_DATA = os.path.join(SOURCE, "main", "pages", "tests", "data")
PIL_WRITER = os.path.join(SOURCE, "print_layout", "model", "tests", "data", "pil_files.py")
CONFIGURATION = os.path.join(SOURCE, "main", "configuration", "tests", "data", "configuration_files.py")
PATIENT_ID = "PAGE156"
ANATOMICAL = "View Images Grouped Anatomically"
MIXED = "View Images Grouped As Mixed Modality Studies"


# The program's map of its self-drawn windows and the click at an entry's middle.
WindowMap = smoke_test.WindowMap
click_screen = smoke_test.click_screen


def is_main(title):
    return title.startswith("RIZadiriv")


def tiles_of(entries, title):
    """The tiles shown in windows of that title, or of the main window for None."""
    return [e for e in entries if e["kind"] == "tiles" and (is_main(e["title"]) if title is None else
                                                            e["title"] == title)]


def thumbnails_of_main(entries):
    return [e for e in entries if e["kind"] == "thumbnails" and is_main(e["title"])]


def in_dialog(entry):
    return entry["kind"] == "tiles" and not is_main(entry["title"]) and entry["title"] != "Image Bar"


def prepare(program, display, base, case, python):
    root = smoke_test.first_start(program, display, base, None)
    configs = os.path.join(root, "Configs")
    spec = os.path.join(base, "spec.json")
    # The site asks every operator to sign in.
    with open(spec, "w") as f:
        f.write('{"values": {"93": 1}}')
    subprocess.run([sys.executable, CONFIGURATION, "make", "shared", os.path.join(configs, "Configuration.PUBCFG"),
                    spec], check=True)
    if case == "mount":
        # The single-image page's strip shows one thumbnail a layout (no direct
        # choice of sub-images), whose click opens the layout tile dialog.
        computer = [p for p in os.listdir(configs) if p.endswith("_Configuration.CFG")][0]
        with open(spec, "w") as f:
            f.write('{"values": {"48": 1, "49": 1, "220": 0}}')
        subprocess.run([sys.executable, CONFIGURATION, "make", "computer", os.path.join(configs, computer), spec],
                       check=True)
    users = os.path.join(SOURCE, "main", "databases", "tests", "data", "users.py")
    subprocess.run([sys.executable, users, "write", os.path.join(root, "Databases", "KRMDatabaseUsers.KRMDB"),
                    os.path.join(configs, "UsersRecord.key"), "1", "0", "jdoe", "Jane Doe", "Second#User1", "0x8000"],
                   check=True)
    if case == "mixed":
        # The built-in map gives studies of IO and XC images this layout file.
        subprocess.run([sys.executable, PIL_WRITER, "--study", os.path.join(root, "Bin", "Study IO and XC.PIL"),
                        "IO and XC", "IO:0,0,100,80:0x3", "XC:110,0,260,80:0"], check=True)
    files = os.path.join(base, "files")
    os.makedirs(files)
    made = subprocess.run([python, os.path.join(PAGES_DATA, "write_mount_images.py"), files],
                          capture_output=True, text=True)
    if made.returncode != 0:
        fail("writing the images: " + made.stderr)
    images = []
    for line in made.stdout.splitlines():
        path, sop, modality, grey, teeth = line.split()
        images.append({"path": path, "sop": sop, "modality": modality, "grey": int(grey), "teeth": teeth})
    return root, files, images


def open_retrieved_images(run, window, folder, screen_map):
    """The query road of the single-image test up to the retrieved-images page."""
    pages.click(run, window, pages.VIEW_IMAGES)
    pages.wait_for(run, window, folder, "the query page",
                   lambda s: s.at(pages.QUERY[0], pages.QUERY[1] + 15)[2] > 90 and
                   s.at(pages.QUERY[0], pages.QUERY[1] + 15)[0] < 40)
    pages.click(run, window, pages.PATIENT_ID_FIELD)
    run.key("ctrl+a")
    run.type(PATIENT_ID)
    pages.click(run, window, pages.QUERY)
    pages.wait_for(run, window, folder, "the patient's row",
                   lambda s: any(s.at(x, y)[0] < 100 for x in range(30, 100) for y in range(330, 342)))
    pages.click(run, window, pages.FIRST_RESULT_ROW)
    pages.click(run, window, pages.VIEW)
    screen_map.wait("the retrieved-images page's commands",
                    lambda entries: any(e["kind"] == "commands" and e["text"] == "Image Operations" for e in entries))


def visible_window(run, name, timeout):
    """Whether a window of that name shows within the time, without failing."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if run.xdotool("search", "--onlyvisible", "--name", name, check=False):
            return True
        time.sleep(0.2)
    return False


def choose_view_mode(screen_map, caption):
    def offered(entries):
        return all(any(e["kind"] == "commands" and e["text"] == c for e in entries) for c in (ANATOMICAL, MIXED))

    # A pop-up list that first showed under the pointer may have opened the
    # sub-list of the entry it put there, and then the click on "View Images
    # As ..." only closes that sub-list: open the way again.
    for attempt in range(3):
        if not screen_map.has_command("View Images As ..."):
            screen_map.command("Image Operations")
        screen_map.command("View Images As ...")
        if screen_map.poll(offered, 15):
            break
    # Both layout modes are offered.
    screen_map.wait("both layout modes", offered)
    screen_map.command(caption)


class WholeScreen:
    """The whole screen's pixels."""

    def __init__(self, run, folder):
        self.width, self.height, self.rgb = page_smoke_test.pixels(run, "root", folder)

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])


def full_screen_windows(run, width, height):
    """The visible windows that cover the whole screen."""
    found = set()
    for window in run.xdotool("search", "--onlyvisible", "--name", "", check=False).split():
        geometry = run.xdotool("getwindowgeometry", "--shell", window, check=False)
        values = dict(line.split("=") for line in geometry.split() if "=" in line)
        if values.get("WIDTH") == str(width) and values.get("HEIGHT") == str(height):
            found.add(window)
    return found


def wait_until(run, folder, what, condition, timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if run.process.poll() is not None:
            fail("the program ended (exit code %d) waiting for %s" % (run.process.returncode, what))
        if condition():
            return
        time.sleep(0.2)
    path = os.path.join(os.environ.get("QM_PICTURE_ON_FAILURE_DIR", folder), "failed.png")
    subprocess.run(["import", "-window", "root", path], env=run.environment, check=False)
    fail("no %s within %d s (picture %s)" % (what, timeout, os.path.abspath(path)))


def picture(run, window, name):
    folder = os.environ.get("QM_PAGES_DOC_DIR")
    if folder:
        run.picture(window, os.path.join(os.path.abspath(folder), name))


def wait_viewer_grey(run, window, folder, grey, what):
    """Waits for the single-image viewer's middle to show the image's grey."""
    middle = ((pages.VIEWER[0] + pages.VIEWER[2]) // 2, (pages.VIEWER[1] + pages.VIEWER[3]) // 2)
    pages.wait_for(run, window, folder, what, lambda s: all(abs(c - grey) <= 2 for c in s.at(*middle)), timeout=60)


def check_mount(tiles, films):
    """One tile a film, the films' rows by arch and each row along the arch."""
    by_name = {t["text"]: t for t in tiles}
    if len(tiles) != 18 or sorted(by_name) != sorted(f["sop"] for f in films):
        fail("the mount's tiles hold %r" % [t["text"] for t in tiles])
    rows = [films[0:7], films[7:11], films[11:18]]
    tops = []
    for row in rows:
        placed = [by_name[f["sop"]]["rect"] for f in row]
        if len({r[1] for r in placed}) != 1 and row is not rows[2]:
            fail("a row's tiles start on different lines: %r" % placed)
        # (Neighbours may share a pixel column where the scale rounds.)
        if any(a[2] > b[0] + 2 for a, b in zip(placed, placed[1:])):
            fail("a row's tiles are not ordered along the arch: %r" % placed)
        tops.append(min(r[1] for r in placed))
    if not tops[0] < tops[1] < tops[2]:
        fail("the rows are not maxillary, bitewings, mandibular from the top: %r" % tops)


def run_mount(run, window, folder, screen_map, images):
    films = [i for i in images if i["modality"] == "IO"]
    photo = next(i for i in images if i["modality"] == "XC")
    title = None
    choose_view_mode(screen_map, ANATOMICAL)
    # Newest series first: the mount.
    tiles = screen_map.wait("the full-mouth mount", lambda entries: (
        lambda shown: shown if len(shown) == 18 else None)(tiles_of(entries, title)))
    check_mount(tiles, films)
    picture(run, window, "study-layout-mount-program.png")

    # A tile click selects that tile alone.
    chosen = films[3]
    tile = next(t for t in tiles if t["text"] == chosen["sop"])
    click_screen(run, tile["rect"])
    screen_map.wait("the clicked tile selected alone", lambda entries: all(
        t["selected"] == (t["text"] == chosen["sop"]) for t in tiles_of(entries, title)) and
        len(tiles_of(entries, title)) == 18)

    # The strip's thumbnails stand for the two series' layouts.
    strip = screen_map.wait("the layout strip's two thumbnails", lambda entries: (
        lambda cells: cells if len(cells) == 2 else None)(thumbnails_of_main(entries)))
    other = next(c for c in strip if not c["selected"])
    click_screen(run, other["rect"])
    screen_map.wait("the photograph's layout", lambda entries: [t["text"] for t in tiles_of(entries, title)] ==
                    [photo["sop"]])
    mount_cell = next(c for c in strip if c["selected"])
    click_screen(run, mount_cell["rect"])
    tiles = screen_map.wait("the mount again", lambda entries: (
        lambda shown: shown if len(shown) == 18 else None)(tiles_of(entries, title)))

    # The image bar holds both series' layouts.
    # As with the view modes, a click that only closed a sub-list is given again.
    for attempt in range(3):
        if not screen_map.has_command("Display Image Bar"):
            screen_map.command("Image Desktop and ImageBar")
        screen_map.command("Display Image Bar")
        if visible_window(run, "^Image Bar$", 15):
            break
    bar = run.wait_window("^Image Bar$")
    shown = screen_map.wait("the image bar's mounts", lambda entries: (
        lambda held: held if sorted(t["text"] for t in held) == sorted(i["sop"] for i in images) else None)(
        tiles_of(entries, "Image Bar")))
    if len(shown) != 19:
        fail("the image bar shows %d tiles" % len(shown))
    picture(run, bar, "image-bar-program.png")
    # Docked at an edge of the work area (the whole screen: no window manager).
    placed = dict(line.split("=") for line in run.xdotool("getwindowgeometry", "--shell", bar).split())
    width, height = (int(v) for v in run.xdotool("getdisplaygeometry").split())
    if int(placed["X"]) + int(placed["WIDTH"]) != width and int(placed["Y"]) + int(placed["HEIGHT"]) != height:
        fail("the image bar stands at %r on a %d x %d screen, docked nowhere" % (placed, width, height))
    # A tile of the bar shows its image full screen, in a new window over the
    # whole screen, until Escape.
    before = full_screen_windows(run, width, height)
    click_screen(run, next(t for t in shown if t["text"] == photo["sop"])["rect"])
    wait_until(run, folder, "the photograph full screen", lambda: all(
        abs(c - photo["grey"]) <= 2 for c in WholeScreen(run, folder).at(width // 2, height // 2)) and
        full_screen_windows(run, width, height) - before)
    frame = (full_screen_windows(run, width, height) - before).pop()
    run.xdotool("windowfocus", "--sync", frame, check=False)
    run.key("Escape")
    wait_until(run, folder, "the full-screen view to close",
               lambda: frame not in full_screen_windows(run, width, height))
    # The bar stays on top; it is moved below the main window so that it
    # covers none of the page's tiles.
    geometry = dict(line.split("=") for line in run.xdotool("getwindowgeometry", "--shell", window).split())
    run.xdotool("windowmove", "--sync", bar, geometry["X"], str(int(geometry["Y"]) + int(geometry["HEIGHT"]) + 4),
                check=False)
    run.xdotool("windowfocus", "--sync", window, check=False)

    # A tile's double click opens its image on the single-image page.
    opened = films[7]
    tile = next(t for t in tiles if t["text"] == opened["sop"])
    click_screen(run, tile["rect"], repeat=2)
    wait_viewer_grey(run, window, folder, opened["grey"], "the double-clicked image on the single-image page")

    # There the strip holds one thumbnail a layout; the mount's opens the
    # tile dialog, and the tile chosen in it becomes the page's image.
    # The map is rewritten a few times a second, so for a moment after the
    # screen shows the image it may still be the retrieved-images page's: its
    # strip too holds two layout thumbnails with these keys, elsewhere. Only
    # a map without that page's mount is the single-image page's.
    cells = screen_map.wait("the single-image page's layout thumbnails", lambda entries: (
        lambda found: found if len(found) == 2 and not tiles_of(entries, title) else None)(
        thumbnails_of_main(entries)))
    # The newest series' layout comes first: the mount's thumbnail has key 0.
    cell = next((c for c in cells if c["text"] == "0 0"), None)
    if cell is None:
        fail("no thumbnail for the first layout: %r" % cells)
    click_screen(run, cell["rect"])
    dialogs = screen_map.wait("the layout tile dialog showing the mount", lambda entries: (
        lambda held: held if len(held) == 18 else None)([e for e in entries if in_dialog(e)]))
    dialog_title = dialogs[0]["title"]
    chosen = films[12]
    target = next(t for t in dialogs if t["text"] == chosen["sop"])["rect"]
    # The dialog is the window under the pointer.
    run.xdotool("mousemove", "--sync", str((target[0] + target[2]) // 2), str((target[1] + target[3]) // 2))
    under = dict(line.split("=") for line in run.xdotool("getmouselocation", "--shell").split())
    picture(run, under["WINDOW"], "layout-tile-selection-program.png")
    click_screen(run, target)
    screen_map.wait("the tile dialog to close", lambda entries: not any(
        e["kind"] == "tiles" and e["title"] == dialog_title for e in entries))
    wait_viewer_grey(run, window, folder, chosen["grey"], "the tile's image chosen in the tile dialog")


def run_mixed(run, window, folder, screen_map, images):
    photo = next(i for i in images if i["modality"] == "XC")
    films = {i["sop"] for i in images if i["modality"] == "IO"}
    title = None
    choose_view_mode(screen_map, MIXED)
    tiles = screen_map.wait("the study's layout from the PIL file", lambda entries: (
        lambda shown: shown if len(shown) == 2 and all(t["text"] for t in shown) else None)(
        tiles_of(entries, title)))
    xc = next((t for t in tiles if t["text"] == photo["sop"]), None)
    io = next((t for t in tiles if t is not xc), None)
    if xc is None or not set(io["text"].split()) <= films:
        fail("the study layout's tiles hold %r" % [t["text"] for t in tiles])
    # The file's tiles: 100 x 80 and 150 x 80, side by side.
    width = lambda t: t["rect"][2] - t["rect"][0]
    height = lambda t: t["rect"][3] - t["rect"][1]
    if not (io["rect"][2] <= xc["rect"][0] and abs(width(xc) / width(io) - 1.5) < 0.1 and
            abs(height(io) - height(xc)) <= 2):
        fail("the tiles stand at %r and %r" % (io["rect"], xc["rect"]))
    # One layout for the whole study: no strip.
    if thumbnails_of_main(screen_map.read()):
        fail("a layout strip shows beside the one study layout")
    picture(run, window, "study-layout-mixed-program.png")


def main():
    program, case = sys.argv[1], sys.argv[3]
    if case not in ("mount", "mixed"):
        fail("unknown case %r" % case)
    python = import_test.python_with_pydicom()
    for tool, present in [(t, shutil.which(t)) for t in ("Xvfb", "xdotool", "import")] + \
            [("a Python with pydicom", python)]:
        if not present:
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-study-mount-")
    folder = os.path.join(base, "work")
    os.makedirs(folder)
    run = None
    try:
        try:
            root, files, images = prepare(program, display, base, case, python)
            env = smoke_test.environment_for(base, display, root)
            env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, "window.map")
            run = smoke_test.Program(program, display, env)
            window = pages.sign_in(run)
            answer = import_test.run_import(program, env, [files, "*.dcm", "TRUE", "FALSE"],
                                            os.path.join(base, "result.txt"))
            if answer.count(" - Imported") != len(images):
                fail("IMPORT answered %r" % answer)
            screen_map = WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], folder)
            open_retrieved_images(run, window, folder, screen_map)
            if case == "mount":
                # (The program is ended from outside: it ends on the single-image page.)
                run_mount(run, window, folder, screen_map, images)
            else:
                run_mixed(run, window, folder, screen_map, images)
                code = run.close_with_escape(window)
                if code != 0:
                    fail("exit code %d at the end" % code)
        except SystemExit as failure:
            log = os.path.join(base, "home", "program.log")
            if failure.code and os.path.exists(log):
                with open(log, errors="replace") as f:
                    print("program log:\n" + "".join(f.readlines()[-40:]))
            raise
    finally:
        if run and run.process.poll() is None:
            run.process.kill()
            run.process.wait(10)
        display.close()
        if not os.environ.get("QM_KEEP"):
            shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
