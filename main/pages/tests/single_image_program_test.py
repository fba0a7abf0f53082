#!/usr/bin/env python3
"""Labels drawn on the single-image page of the real QuillmossKRM under Xvfb,
driven with xdotool as an operator would: the program starts with a sign-in,
IMPORT puts a pydicom image into the local database, the start page's View
Images opens the query page, the patient ID is typed and queried, the
patient's row is viewed, the thumbnail on the retrieved-images page is
double-clicked and the single-image page shows the image. There the case's
labels are drawn from the Labels list, Go Back saves the image and the
program is closed; the stored file's (C000,0007) is read with pydicom and
decoded by the label peers.

  single_image_program_test.py <QuillmossKRM> <source root> CASE

CASE is line-rgb, line-grey (a straight line on a 24-bit or an 8-bit grey
image), measurement (two points 254 image pixels apart on a 254 dpi image),
implant (an implant from the catalogue in <data root>/Bin/Implants and an
arrow whose width comes from a label defaults file written by the peer, on a
300 dpi image), pen (a freehand stroke drawn with the Pen, seen in its blue
while the button is still held, stored as a pencil label along the drag) or enter (the Enter key on the page leaves the page standing,
and Escape then ends the program as before). With QM_PAGES_DOC_DIR set, the page is pictured there; with
QM_PICTURE_ON_FAILURE_DIR set, a wait that fails leaves its picture there. A
missing Xvfb, xdotool, ImageMagick or a Python with pydicom fails the test
under CI and skips it (exit 77) elsewhere."""
import glob
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SOURCE = sys.argv[2]
sys.path.insert(0, os.path.join(SOURCE, "main", "app", "tests"))
sys.path.insert(0, os.path.join(SOURCE, "main", "pages", "tests"))
import import_test  # noqa: E402  (IMPORT through the command line)
import page_smoke_test  # noqa: E402  (window pictures)
import smoke_test  # noqa: E402  (the program and display helpers)

fail = smoke_test.fail
PAGES_DATA = os.path.join(SOURCE, "main", "pages", "tests", "data")
LABELS_DATA = os.path.join(SOURCE, "main", "annotations", "tests", "data")
PATIENT_ID = "PAGE157"
SOP = "1.2.826.0.1.3680043.9.7777.157.3.1"

# Places in the 1034 x 691 main window (docs/main-dialog.png, docs/query-page-program.png,
# docs/single-image-program.png).
VIEW_IMAGES = (517, 377)
PATIENT_ID_FIELD = (316, 82)
QUERY = (699, 125)
FIRST_RESULT_ROW = (60, 336)
VIEW = (110, 634)
FIRST_THUMBNAIL = (431, 116)
LABELS_BUTTON = (536, 71)
LABELS_ENTRY = {"Pen": (500, 139), "Measure": (515, 164), "Arrow": (505, 189), "Advanced Labels": (545, 314)}
ADVANCED_ENTRY = {"Straight line": (713, 410), "Implants": (700, 457)}
GO_BACK_157 = (900, 625)
# The single-image viewer's client area, black where the image does not cover it.
VIEWER = (10, 89, 1023, 515)

IMPLANTS = {"manufacturer": "Nordic Dental", "implants": [
    {"name": "Conical 4.3", "family": "Conical", "diameter": 4.3, "length": 11.5,
     "shapes": [[[0, 0], [4, 0], [4, 10], [2, 12], [0, 10]], [[1, 1], [3, 1], [3, 3]]]},
    {"name": "Straight 3.5", "family": "Straight", "diameter": 3.5, "length": 8,
     "shapes": [[[0, 0], [3, 0], [3, 8], [0, 8]]]}]}

# Case: image kind, width, height, pixel spacing (mm).
CASES = {
    "line-rgb": ("rgb", 640, 480, "0.1"),
    "line-grey": ("grey", 640, 480, "0.1"),
    "measurement": ("grey", 800, 600, "0.1"),
    "implant": ("grey", 900, 600, "0.0846666666666667"),
    "pen": ("grey", 640, 480, "0.1"),
    "enter": ("grey", 640, 480, "0.1"),
}


class Screen:
    """The screen's pixels, with places given in the main window: the pop-up
    lists are windows of their own over it."""

    def __init__(self, run, window, folder):
        geometry = dict(line.split("=") for line in run.xdotool("getwindowgeometry", "--shell", window).split())
        self.x, self.y = int(geometry["X"]), int(geometry["Y"])
        self.width, self.height, self.rgb = page_smoke_test.pixels(run, "root", folder)

    def at(self, x, y):
        i = ((y + self.y) * self.width + x + self.x) * 3
        return tuple(self.rgb[i:i + 3])


def wait_for(run, window, folder, what, condition, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if run.process.poll() is not None:
            fail("the program ended (exit code %d) waiting for %s" % (run.process.returncode, what))
        screen = Screen(run, window, folder)
        if condition(screen):
            return screen
        time.sleep(0.2)
    path = os.path.join(os.environ.get("QM_PICTURE_ON_FAILURE_DIR", folder), "failed.png")
    run.picture(window, path)
    fail("no %s within %d s (picture %s)" % (what, timeout, os.path.abspath(path)))


def click(run, window, place, button="1", repeat=1):
    run.xdotool("mousemove", "--sync", "--window", window, str(place[0]), str(place[1]))
    run.xdotool("click", "--repeat", str(repeat), "--delay", "80", button)


def drag(run, window, start, end, steps=12):
    run.xdotool("mousemove", "--sync", "--window", window, str(start[0]), str(start[1]))
    run.xdotool("mousedown", "1")
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i // steps
        y = start[1] + (end[1] - start[1]) * i // steps
        run.xdotool("mousemove", "--sync", "--window", window, str(x), str(y))
    run.xdotool("mouseup", "1")


def image_rectangle(screen):
    """The shown image's left, top, right and bottom pixels in the viewer: where
    its middle row and column stop being black."""
    left, top, right, bottom = VIEWER
    middle_y, middle_x = (top + bottom) // 2, (left + right) // 2
    xs = [x for x in range(left, right + 1) if screen.at(x, middle_y) != (0, 0, 0)]
    ys = [y for y in range(top, bottom + 1) if screen.at(middle_x, y) != (0, 0, 0)]
    if not xs or not ys:
        return None
    return xs[0], ys[0], xs[-1], ys[-1]


def open_menu_entry(run, window, folder, entries):
    """Clicks the Labels button, then each entry of the pop-up lists in turn,
    waiting for each list to show its white ground under the entry."""
    click(run, window, LABELS_BUTTON)
    for place in entries:
        wait_for(run, window, folder, "the pop-up list under %r" % (place,),
                 lambda s, p=place: s.at(p[0] + 60, p[1] - 8) == (255, 255, 255) or
                 s.at(p[0] - 60, p[1] - 8) == (255, 255, 255))
        click(run, window, place)
    # The lists close once the entry is taken, and the tool is then the entry's.
    last = entries[-1]
    wait_for(run, window, folder, "the pop-up lists to close",
             lambda s: s.at(last[0] + 60, last[1] - 8) != (255, 255, 255) and
             s.at(last[0] - 60, last[1] - 8) != (255, 255, 255))


def prepare(program, display, base, case, python):
    kind, width, height, spacing = CASES[case]
    root = smoke_test.first_start(program, display, base, None)
    configs = os.path.join(root, "Configs")
    writer = os.path.join(SOURCE, "main", "configuration", "tests", "data", "configuration_files.py")
    spec = os.path.join(base, "spec.json")
    # The site asks every operator to sign in.
    with open(spec, "w") as f:
        f.write('{"values": {"93": 1}}')
    subprocess.run([sys.executable, writer, "make", "shared", os.path.join(configs, "Configuration.PUBCFG"), spec],
                   check=True)
    users = os.path.join(SOURCE, "main", "databases", "tests", "data", "users.py")
    subprocess.run([sys.executable, users, "write", os.path.join(root, "Databases", "KRMDatabaseUsers.KRMDB"),
                    os.path.join(configs, "UsersRecord.key"), "1", "0", "jdoe", "Jane Doe", "Second#User1", "0x8000"],
                   check=True)
    if case == "implant":
        implants = os.path.join(root, "Bin", "Implants")
        os.makedirs(implants, exist_ok=True)
        subprocess.run([sys.executable, os.path.join(LABELS_DATA, "implant_peer.py"), "library",
                        os.path.join(implants, "nordic.IPlantLib"), json.dumps(IMPLANTS)], check=True)
        with open(os.path.join(base, "implants.json"), "w") as f:
            json.dump(IMPLANTS, f)
        labels = glob.glob(os.path.join(configs, "*_Configuration.CFG"))[0] + "Labels"
        subprocess.run([sys.executable, os.path.join(LABELS_DATA, "label_defaults_peer.py"), "write", labels,
                        json.dumps({"set": [["arrow", "type", 8, "I", 9]]})], check=True)
    files = os.path.join(base, "files")
    os.makedirs(files)
    image_make = subprocess.run([python, os.path.join(PAGES_DATA, "write_page_images.py"),
                                 os.path.join(files, "image.dcm"), kind, str(width), str(height), spacing, SOP],
                                capture_output=True, text=True)
    if image_make.returncode != 0:
        fail("writing the image: " + image_make.stderr)
    return root, files


def sign_in(run):
    run.wait_window("^Enter User ID$")
    run.key("ctrl+a")
    run.type("admin")
    run.key("Tab")
    run.type(smoke_test.PASSWORD)
    run.key("Return")
    return run.wait_window("^RIZadiriv")


def open_single_image_page(run, window, folder):
    click(run, window, VIEW_IMAGES)
    # The query page's navy Query button.
    wait_for(run, window, folder, "the query page", lambda s: s.at(QUERY[0], QUERY[1] + 15)[2] > 90 and
             s.at(QUERY[0], QUERY[1] + 15)[0] < 40)
    click(run, window, PATIENT_ID_FIELD)
    run.key("ctrl+a")
    run.type(PATIENT_ID)
    click(run, window, QUERY)
    # The patient's row: dark text in the first column of the results.
    wait_for(run, window, folder, "the patient's row",
             lambda s: any(s.at(x, y)[0] < 100 for x in range(30, 100) for y in range(330, 342)))
    click(run, window, FIRST_RESULT_ROW)
    click(run, window, VIEW)
    # The retrieved-images page: the thumbnail's mid-grey field.
    wait_for(run, window, folder, "the thumbnail", lambda s: s.at(*FIRST_THUMBNAIL) == (96, 96, 96))
    click(run, window, FIRST_THUMBNAIL, repeat=2)
    screen = wait_for(run, window, folder, "the image on the single-image page",
                      lambda s: s.at(VIEWER[0] + 5, VIEWER[1] + 5) == (0, 0, 0) and
                      s.at((VIEWER[0] + VIEWER[2]) // 2, (VIEWER[1] + VIEWER[3]) // 2) == (96, 96, 96))
    return screen


def image_point(edge, zoom, x):
    """The image column (or row) the viewer maps a screen column (or row) to,
    before the viewer drops the fraction; edge is the image's first one on screen."""
    return (x - edge) / zoom + 0.5


def steady_points(left, zoom, start, image_distance):
    """Two screen columns from start on whose image columns lie image_distance
    apart, each well inside its image pixel, so a small error in the measured
    zoom or edge cannot move either."""
    for x1 in range(start, start + 40):
        a = image_point(left, zoom, x1)
        for x2 in range(x1 + int(image_distance * zoom) - 2, x1 + int(image_distance * zoom) + 3):
            b = image_point(left, zoom, x2)
            if int(b) - int(a) == image_distance and all(0.3 < v - int(v) < 0.7 for v in (a, b)):
                return x1, x2
    fail("no steady screen points at zoom %f" % zoom)


def save_and_close(run, window, folder):
    click(run, window, GO_BACK_157)
    question = run.wait_window("^The Image Was Modified$")
    run.xdotool("windowfocus", "--sync", question, check=False)
    run.key("Return")  # Yes
    wait_for(run, window, folder, "the retrieved-images page again",
             lambda s: s.at(*FIRST_THUMBNAIL) == (96, 96, 96))
    code = run.close_with_escape(window)
    if code != 0:
        fail("exit code %d after saving" % code)


def stored_labels(python, root, files, folder):
    """The (C000,0007) bytes of the stored copy of the image."""
    found = [path for path in glob.glob(os.path.join(root, "**", "*"), recursive=True)
             if os.path.isfile(path) and not path.startswith(files) and not path.endswith(".STAMP")]
    script = r"""
import sys, pydicom
for path in sys.argv[2:]:
    try:
        d = pydicom.dcmread(path)
    except Exception:
        continue
    if d.get("SOPInstanceUID") == sys.argv[1] and 0xC0000007 in d:
        sys.stdout.write(path + "\n" + bytes(d[0xC0000007].value).hex() + "\n")
"""
    out = subprocess.run([python, "-c", script, SOP, *found], capture_output=True, text=True, check=True).stdout
    lines = out.split()
    if len(lines) != 2:
        fail("stored copies with labels: %r" % lines[::2])
    blob = bytes.fromhex(lines[1])
    path = os.path.join(folder, "blob.bin")
    with open(path, "wb") as f:
        f.write(blob)
    decoded = json.loads(subprocess.run([sys.executable, os.path.join(LABELS_DATA, "label_blob.py"), "read", path],
                                        capture_output=True, text=True, check=True).stdout)
    return blob, path, decoded


def records(blob):
    """The blob's records by the framing alone: signature, then length and bytes."""
    if struct.unpack_from("<I", blob, 0)[0] != 0x87345634:
        fail("the blob starts %s" % blob[:4].hex())
    position, found = 4, []
    while len(blob) - position >= 4:
        (length,) = struct.unpack_from("<I", blob, position)
        found.append(blob[position + 4:position + 4 + length])
        position += 4 + length
    # DICOM pads an odd-length value with one zero byte.
    if position > len(blob) or blob[position:] not in (b"", b"\0") or (len(blob) - position) != position % 2:
        fail("the blob's records end at %d of %d bytes" % (position, len(blob)))
    return found


def check_line(blob, decoded, start, end, rectangle, zoom):
    found = records(blob)
    if len(found) != 1 or len(found[0]) != 60:
        fail("line records: %r" % [len(r) for r in found])
    record = found[0]
    common = struct.unpack_from("<IIiiIIiIIII", record, 0)
    line = struct.unpack_from("<IIii", record, 44)
    if common[0] != 0xAEBE0000 or common[1] != 0x00020000 or common[4] != 256:
        fail("the line's common record: %r" % (common,))
    # The record holds the image points the viewer mapped the drag's ends to.
    expected = [int(image_point(rectangle[i % 2], zoom, p[i % 2])) for p in (start, end) for i in (0, 1)]
    got = [common[2], common[3], common[2] + line[2], common[3] + line[3]]
    if any(abs(a - b) > 1 for a, b in zip(expected, got)):
        fail("the line runs %r, the drag %r" % (got, expected))
    if decoded[0]["kind"] != "line":
        fail("the peer reads %r" % decoded)


def check_measurement(blob, decoded, first_column):
    found = records(blob)
    # 316 bytes and 8 for each point.
    if len(found) != 1 or len(found[0]) != 316 + 8 * 2:
        fail("measurement records: %r" % [len(r) for r in found])
    label = decoded[0]
    if label["kind"] != "measurement" or (label["rx"], label["ry"], label["factor"]) != (254, 254, 1.0):
        fail("the measurement reads %r" % label)
    points = [[label["x"] + dx, label["y"] + dy] for dx, dy in label["points"]]
    if len(points) != 2 or points[1][0] - points[0][0] != 254 or points[1][1] != points[0][1] or \
            points[0][0] != first_column:
        fail("the measurement's points are %r, from column %d" % (points, first_column))


def check_pencil(blob, decoded, path, rectangle, zoom):
    """One pencil record whose points run along the drag, from its press to its release."""
    found = records(blob)
    if len(found) != 1 or struct.unpack_from("<I", found[0], 16)[0] != 16:
        fail("pencil records: %r" % [(len(r), struct.unpack_from("<I", r, 16)[0]) for r in found])
    label = decoded[0]
    points = [[label["x"] + dx, label["y"] + dy] for dx, dy in label["points"]]
    if label["kind"] != "pencil" or len(found[0]) != 100 + 8 * len(points) or len(points) < 3:
        fail("the pencil reads %r" % label)
    expected = [[int(image_point(rectangle[i], zoom, p[i])) for i in (0, 1)] for p in path]
    near = lambda a, b: abs(a[0] - b[0]) <= 1 and abs(a[1] - b[1]) <= 1
    if not near(points[0], expected[0]) or not near(points[-1], expected[-1]):
        fail("the pencil runs %r, the drag from %r to %r" % (points, expected[0], expected[-1]))
    xs, ys = [p[0] for p in expected], [p[1] for p in expected]
    if any(not (min(xs) - 1 <= x <= max(xs) + 1 and min(ys) - 1 <= y <= max(ys) + 1) for x, y in points):
        fail("pencil points %r leave the drag's box" % points)


def check_implant_and_arrow(blob, path, decoded, spec):
    found = records(blob)
    # Newest first: the arrow, then the implant.
    kinds = [struct.unpack_from("<I", record, 16)[0] for record in found]
    if kinds != [8, 4096] or len(found[0]) != 128:
        fail("the records' kinds are %r, sizes %r" % (kinds, [len(r) for r in found]))
    implants = json.loads(subprocess.run([sys.executable, os.path.join(LABELS_DATA, "implant_peer.py"), "blocks", path,
                                          spec], capture_output=True, text=True, check=True).stdout)
    implant = implants[0].get("implant", {})
    if implant.get("name") != "Conical 4.3" or implant.get("manufacturer") != "Nordic Dental" or \
            not implant.get("sameshape") or implant.get("error", 1) > 1e-12 or not implants[0].get("blockend"):
        fail("the implant block reads %r" % implants)
    arrow = decoded[0]
    if arrow["kind"] != "arrow" or arrow["width"] != 9:
        fail("the arrow reads %r" % arrow)


def check_defaults_file(root):
    """The label defaults the program wrote back when it closed."""
    labels = glob.glob(os.path.join(root, "Configs", "*_Configuration.CFG"))[0] + "Labels"
    content = open(labels, "rb").read()
    if len(content) != 9800:
        fail("the label defaults file has %d bytes" % len(content))
    for offset, signature in ((9356, 0xAEBEA001), (9448, 0xAEBECE01), (9592, 0xFBEC0000), (9700, 0xEAEAE000)):
        word = struct.unpack_from("<I", content, offset)[0]
        if word != signature:
            fail("0x%08X at %d of the label defaults, not 0x%08X" % (word, offset, signature))
    account = json.loads(subprocess.run([sys.executable, os.path.join(LABELS_DATA, "label_defaults_peer.py"), "read",
                                         labels], capture_output=True, text=True, check=True).stdout)
    if account["arrow"]["width"] != 9:
        fail("the label defaults written back: %r" % account["arrow"])


def main():
    program, case = sys.argv[1], sys.argv[3]
    if case not in CASES:
        fail("unknown case %r: %s" % (case, ", ".join(CASES)))
    pictures = os.environ.get("QM_PAGES_DOC_DIR")
    python = import_test.python_with_pydicom()
    for tool, present in [(t, shutil.which(t)) for t in ("Xvfb", "xdotool", "import")] + \
            [("a Python with pydicom", python)]:
        if not present:
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-single-image-")
    folder = os.path.join(base, "work")
    os.makedirs(folder)
    try:
        try:
            run_case(program, display, base, folder, case, python, pictures)
        except SystemExit as failure:
            # What the program said before it failed or ended.
            log = os.path.join(base, "home", "program.log")
            if failure.code and os.path.exists(log):
                with open(log, errors="replace") as f:
                    print("program log:\n" + "".join(f.readlines()[-40:]))
            raise
    finally:
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


def run_case(program, display, base, folder, case, python, pictures):
    """Prepares, drives and checks one case."""
    root, files = prepare(program, display, base, case, python)
    env = smoke_test.environment_for(base, display, root)
    run = smoke_test.Program(program, display, env)
    window = sign_in(run)
    answer = import_test.run_import(program, env, [files, "*.dcm", "TRUE", "FALSE"],
                                    os.path.join(base, "result.txt"))
    if answer != os.path.join(files, "image.dcm") + " - Imported":
        fail("IMPORT answered %r" % answer)
    screen = open_single_image_page(run, window, folder)
    rectangle = image_rectangle(screen)
    if rectangle is None:
        fail("no image in the viewer")
    width, height = CASES[case][1], CASES[case][2]
    zoom = (rectangle[3] - rectangle[1] + 1) / height
    if abs((rectangle[2] - rectangle[0] + 1) / width - zoom) > 2.0 / width:
        fail("the image shows as %r, not in its proportions" % (rectangle,))

    if case.startswith("line"):
        open_menu_entry(run, window, folder, [LABELS_ENTRY["Advanced Labels"], ADVANCED_ENTRY["Straight line"]])
        start = (rectangle[0] + 100, rectangle[1] + 80)
        end = (rectangle[0] + 300, rectangle[1] + 200)
        drag(run, window, start, end)
        wait_for(run, window, folder, "the line", lambda s: s.at((start[0] + end[0]) // 2,
                                                                (start[1] + end[1]) // 2) != (96, 96, 96))
        if pictures and case == "line-rgb":
            run.picture(window, os.path.join(os.path.abspath(pictures), "single-image-program.png"))
        save_and_close(run, window, folder)
        blob, _, decoded = stored_labels(python, root, files, folder)
        check_line(blob, decoded, start, end, rectangle[:2], zoom)
    elif case == "measurement":
        open_menu_entry(run, window, folder, [LABELS_ENTRY["Measure"]])
        # 254 image pixels at 0.1 mm are one inch.
        x1, x2 = steady_points(rectangle[0], zoom, rectangle[0] + 60, 254)
        y = (rectangle[1] + rectangle[3]) // 2
        click(run, window, (x1, y))
        # The first point is taken once the line follows the pointer.
        run.xdotool("mousemove", "--sync", "--window", window, str(x2), str(y))
        # (The viewer draws at the image point's place, which may lie a row off the pointer's.)
        wait_for(run, window, folder, "the measuring line",
                 lambda s: any(s.at((x1 + x2) // 2, y + d) != (96, 96, 96) for d in range(-2, 3)))
        # The double click ends the measurement before Go Back's click is read.
        click(run, window, (x2, y), repeat=2)
        if pictures:
            run.picture(window, os.path.join(os.path.abspath(pictures), "single-image-program-measurement.png"))
        save_and_close(run, window, folder)
        blob, _, decoded = stored_labels(python, root, files, folder)
        check_measurement(blob, decoded, int(image_point(rectangle[0], zoom, x1)))
    elif case == "implant":
        # The catalogue holds implants, so the entry is written black, not greyed.
        click(run, window, LABELS_BUTTON)
        wait_for(run, window, folder, "the Labels list", lambda s: s.at(LABELS_ENTRY["Advanced Labels"][0] + 60,
                                                                       LABELS_ENTRY["Advanced Labels"][1] - 8)
                 == (255, 255, 255))
        click(run, window, LABELS_ENTRY["Advanced Labels"])
        entry = ADVANCED_ENTRY["Implants"]
        listed = wait_for(run, window, folder, "the Advanced Labels list",
                          lambda s: s.at(entry[0] + 60, entry[1] - 8) == (255, 255, 255))
        if not any(max(listed.at(x, y)) < 60 for x in range(entry[0] - 30, entry[0] + 30)
                   for y in range(entry[1] - 6, entry[1] + 6)):
            fail("the Implants entry is greyed")
        click(run, window, entry)
        wait_for(run, window, folder, "the pop-up lists to close",
                 lambda s: s.at(entry[0] + 60, entry[1] - 8) != (255, 255, 255))
        implant_at = (rectangle[0] + 150, rectangle[1] + 150)
        click(run, window, implant_at)
        chooser = run.wait_window("^Select Implant$")
        # The first implant's button, under the manufacturer and family boxes
        # (docs/select-implant.png): its blue name shows once the list is filled.
        button = (108, 101)
        deadline = time.time() + 10
        while True:
            listing = Screen(run, chooser, folder)
            if any(max(listing.at(x, y)[:2]) < 60 and listing.at(x, y)[2] > 150
                   for x in range(70, 150, 2) for y in range(96, 106)):
                break
            if time.time() > deadline:
                fail("no implant listed in Select Implant")
            time.sleep(0.2)
        click(run, chooser, button)
        deadline = time.time() + 10
        while run.xdotool("search", "--onlyvisible", "--name", "^Select Implant$", check=False):
            if time.time() > deadline:
                fail("Select Implant stayed open after the implant's button")
            time.sleep(0.1)
        # Drawn on the image without anything else asking the page to paint.
        wait_for(run, window, folder, "the implant", lambda s: any(
            s.at(implant_at[0] + dx, implant_at[1] + dy) != (96, 96, 96)
            for dx in range(-60, 61, 3) for dy in range(-100, 101, 3)))
        open_menu_entry(run, window, folder, [LABELS_ENTRY["Arrow"]])
        start = (rectangle[0] + 300, rectangle[1] + 300)
        end = (rectangle[0] + 420, rectangle[1] + 200)
        drag(run, window, start, end)
        wait_for(run, window, folder, "the arrow", lambda s: s.at((start[0] + end[0]) // 2,
                                                                 (start[1] + end[1]) // 2) != (96, 96, 96))
        if pictures:
            run.picture(window, os.path.join(os.path.abspath(pictures), "single-image-program-implant.png"))
        save_and_close(run, window, folder)
        blob, path, decoded = stored_labels(python, root, files, folder)
        check_implant_and_arrow(blob, path, decoded, os.path.join(base, "implants.json"))
        check_defaults_file(root)
    elif case == "pen":
        open_menu_entry(run, window, folder, [LABELS_ENTRY["Pen"]])
        path = [(rectangle[0] + 100, rectangle[1] + 80), (rectangle[0] + 250, rectangle[1] + 220),
                (rectangle[0] + 400, rectangle[1] + 100)]
        run.xdotool("mousemove", "--sync", "--window", window, str(path[0][0]), str(path[0][1]))
        run.xdotool("mousedown", "1")
        for (x0, y0), (x1, y1) in zip(path, path[1:]):
            for i in range(1, 11):
                run.xdotool("mousemove", "--sync", "--window", window, str(x0 + (x1 - x0) * i // 10),
                            str(y0 + (y1 - y0) * i // 10))
        # The pencil's blue along the stroke before the button is let go.
        middle = ((path[0][0] + path[1][0]) // 2, (path[0][1] + path[1][1]) // 2)
        def stroke_shown(s):
            return any(s.at(middle[0] + dx, middle[1] + dy) == (0, 0, 255) for dx in range(-3, 4)
                       for dy in range(-3, 4))
        wait_for(run, window, folder, "the stroke while the button is held", stroke_shown)
        run.xdotool("mouseup", "1")
        wait_for(run, window, folder, "the stroke after the release", stroke_shown)
        save_and_close(run, window, folder)
        blob, _, decoded = stored_labels(python, root, files, folder)
        check_pencil(blob, decoded, path, rectangle[:2], zoom)
    elif case == "enter":
        def showing(s):
            return s.at(VIEWER[0] + 5, VIEWER[1] + 5) == (0, 0, 0) and \
                s.at((VIEWER[0] + VIEWER[2]) // 2, (VIEWER[1] + VIEWER[3]) // 2) == (96, 96, 96)
        # The viewer has the keyboard focus once the image is loaded; then a
        # click on the image gives it again, as an operator's would.
        for focus in (None, ((rectangle[0] + rectangle[2]) // 2, (rectangle[1] + rectangle[3]) // 2)):
            if focus:
                click(run, window, focus)
            run.key("Return")
            time.sleep(1.0)
            for _ in range(5):
                if run.process.poll() is not None:
                    fail("the program ended (exit code %d) after Enter" % run.process.returncode)
                screen = Screen(run, window, folder)
                if not showing(screen):
                    path = os.path.join(os.environ.get("QM_PICTURE_ON_FAILURE_DIR", folder), "failed.png")
                    run.picture(window, path)
                    fail("after Enter the single-image page no longer shows the image (picture %s)"
                         % os.path.abspath(path))
                time.sleep(0.2)
        # Escape on the page still goes to the main window, which ends the
        # program as it always does.
        code = run.close_with_escape(window)
        if code != 0:
            fail("exit code %d after Enter and Escape" % code)
    else:
        fail("unknown case " + case)


if __name__ == "__main__":
    sys.exit(main())
