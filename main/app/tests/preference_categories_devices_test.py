#!/usr/bin/env python3
"""Preference categories of the real QuillmossKRM under Xvfb, driven with
xdotool, each as its own case: the administrator opens Preferences from the
start page's tools, clicks one setting of the category by its caption in the
program's window map (QUILLMOSS_WINDOW_MAP) and presses OK; the program then
behaves differently at once and again after a restart, which reads the
configuration files afresh:

  DICOM               "Log DICOM communications" on: Forward Images, sending
                      to a storescp on 127.0.0.1, writes the forwarding log
                      with the image sent (the database child is <file>)
  Printing            "Support the following printer types:" set to "DICOM
                      Printers": the images' operations offer "DICOM Print
                      Images" instead of "Print Images"; and "Right justify
                      cephlametric printouts" ticked with it: after the
                      restart, Windows printers chosen again, Print Images of
                      a cephalometric (DX, SKULL) and an intraoral image, each
                      wider than the page at real size, into a private
                      cupsd's queue prints the right end of the cephalometric
                      image and the middle of the intraoral one, where before
                      the option both printed their middles
  Imaging Extensions  "Auto disable extension that has missing hardware
                      driver or DLLs." on: a capture plug-in whose library
                      is missing (<file>) is switched off after its warning,
                      so it warns once and the page lists it as disabled
  Other Extensions    "Compress exported DICOM images" off: the study handed
                      to the storage plug-in <file> is no longer JPEG
                      compressed
  Advanced            "Automatically clean up the 'ProgramData' folder
                      directory once a week" off: a start when the clean-up
                      is due leaves the folder as it was

  preference_categories_devices_test.py <QuillmossKRM> <source root> <category> [<file>]

The program is driven through preference_categories_test's helpers; the
cases that fit its run_category() (a new workstation, what the program does
unchanged, the setting clicked, OK, after OK, after a restart) use it.

With QM_SHELL_DOC_DIR set, the category's page is pictured there. A missing
Xvfb, xdotool, ImageMagick or DCMTK tool (for Printing: cupsd, lpadmin,
pdftoppm or a Python with pydicom) fails the test under CI and skips it
(exit 77) elsewhere."""
import glob
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke_test  # noqa: E402  (the program and display helpers)
import start_page_command_test  # noqa: E402  (configuration fields written)
import preference_categories_test as categories  # noqa: E402  (the preferences dialog driven)
import first_day_test  # noqa: E402  (the samples imported, the study opened)
import purge_tool_test  # noqa: E402  (storescp and its arrivals)
import selftest_print_test  # noqa: E402  (the private cupsd)
import import_test  # noqa: E402  (a Python with pydicom)

fail = smoke_test.fail
TITLE = categories.TITLE
FORWARDED = "1.2.826.0.1.3680043.10.1234.61.4."
JPEG_BASELINE = "1.2.840.10008.1.2.4.50"
EXPLICIT_LITTLE_ENDIAN = "1.2.840.10008.1.2.1"


class PointerAware:
    """The program's xdotool, for the shared helpers: "mousemove --sync" to where the pointer already is would
    wait for a move that never comes (xdotool gives up after about 15 s), so such a move is left out."""

    def __init__(self, run):
        self.run = run

    def __getattr__(self, name):
        return getattr(self.run, name)

    def xdotool(self, *arguments, check=True):
        if arguments[:2] == ("mousemove", "--sync") and len(arguments) == 4:
            shown = dict(line.split("=", 1) for line in
                         self.run.xdotool("getmouselocation", "--shell", check=False).splitlines() if "=" in line)
            if (shown.get("X"), shown.get("Y")) == arguments[2:4]:
                return ""
        return self.run.xdotool(*arguments, check=check)


def set_box(context, caption, ticked):
    categories.set_box(PointerAware(context["run"]), context["screen_map"], caption, ticked)


def start_page(context):
    """Back on the start page, page by page."""
    if not smoke_test.back_to_start_page(context["screen_map"]):
        fail("the start page did not come back")


def started(context, name):
    context["run"], context["screen_map"], context["main"] = categories.start(
        context["program"], context["display"], context["base"], context["root"], name)


def started_with_warnings(context, name):
    """A start whose load warnings (answered here, and counted) come before the start page shows."""
    env = smoke_test.environment_for(context["base"], context["display"], context["root"])
    env["QUILLMOSS_WINDOW_MAP"] = os.path.join(context["base"], name + ".map")
    context["run"] = smoke_test.Program(context["program"], context["display"], env)
    context["screen_map"] = smoke_test.WindowMap(context["run"], env["QUILLMOSS_WINDOW_MAP"], context["base"])
    context["main"] = context["run"].wait_window("^RIZadiriv")
    return warnings_answered(context, 4, lambda: smoke_test.start_page(context["screen_map"].read()))


def closed(context):
    categories.close(context["run"], context["screen_map"], context["main"])


def cancel(context):
    run = context["run"]
    smoke_test.click_screen(run, categories.entry(context["screen_map"].read(), "buttons", "Cancel")["rect"])
    if not purge_tool_test.gone(run, "^%s$" % TITLE, 20):
        fail("the preferences stayed open after Cancel")


def picture(context, dialog, name):
    pictures = os.environ.get("QM_SHELL_DOC_DIR")
    context["run"].picture(dialog, pictures and os.path.join(os.path.abspath(pictures), name),
                           settle=0.3)  # the click's repaint


def own_run(program, source, case, tools_needed):
    """A case that drives its own sessions: a new workstation and the context run_category would give it."""
    skipped = categories.needed_tools(("Xvfb", "xdotool", "import") + tuple(tools_needed))
    if skipped:
        return skipped
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-preference-categories-")
    context = {"program": program, "source": source, "base": base, "display": display}
    try:
        context["root"] = categories.new_workstation(program, display, base, source)
        case(context)
    finally:
        if context.get("run") and context["run"].process.poll() is None:
            context["run"].process.kill()
        display.close()
        shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


# DICOM: the forwarding log. Its own sessions: the child queues an image
# only while the program is closed, and the first start forwards one unlogged.

def forwarding_log(root):
    text = ""
    for path in sorted(glob.glob(os.path.join(root, "Logs", "*ImageForward*"))):
        with open(path, encoding="latin-1") as f:
            text += f.read()
    return text


def forward(context, received, uid, logged):
    """Forward Images on the start page: the image arrives at storescp; the forwarding log then."""
    context["screen_map"].command("Forward Images")
    deadline = time.time() + 60
    while time.time() < deadline and uid not in purge_tool_test.arrivals(received):
        time.sleep(0.3)
    if uid not in purge_tool_test.arrivals(received):
        fail("storescp received %s, not %s" % (sorted(purge_tool_test.arrivals(received)), uid))
    # The log is flushed line by line, the last line after the send.
    deadline = time.time() + (10 if logged else 1)
    while time.time() < deadline and uid not in forwarding_log(context["root"]):
        time.sleep(0.2)
    return forwarding_log(context["root"])


def dicom_case(context):
    root = context["root"]
    start_page_command_test.write_fields(context["source"], "computer", categories.computer_file(root),
                                         {"48": 1, "49": 1, "94": 1})  # forwarding on
    received = os.path.join(context["base"], "received")
    os.makedirs(received)
    storescp, port = purge_tool_test.start_storescp(received)
    try:
        def queue(number):
            prepared = subprocess.run([context["file"], os.path.join(root, "Databases"), "prepare", str(port), "1",
                                       "0", str(number)], capture_output=True, text=True)
            if prepared.returncode != 0 or "prepared" not in prepared.stdout:
                fail("the database could not be prepared: %d %s" % (prepared.returncode, prepared.stderr))
            return FORWARDED + str(number)

        uid = queue(1)
        started(context, "first")
        log = forward(context, received, uid, False)
        if log:
            fail("a new workstation logged its forwarding:\n" + log[-1000:])
        closed(context)

        uid = queue(2)
        started(context, "second")
        dialog = categories.open_preferences(context["run"], context["screen_map"])
        categories.choose_category(context["screen_map"], "DICOM")
        set_box(context, "Log DICOM communications", True)
        picture(context, dialog, "preferences-program-dicom.png")
        categories.press_ok(context["run"], context["screen_map"])
        if uid not in forward(context, received, uid, True):
            fail("after OK, the forwarding log does not name the image sent:\n" + forwarding_log(root)[-1500:])
        closed(context)

        uid = queue(3)
        started(context, "third")
        if uid not in forward(context, received, uid, True):
            fail("after a restart, the forwarding log does not name the image sent:\n" +
                 forwarding_log(root)[-1500:])
        closed(context)
    finally:
        storescp.terminate()
        storescp.wait(10)


# Printing: the print commands the images' operations offer, and which part
# of a cephalometric image too wide for the page is printed.

QUEUE = "Radiology"
CEPHALOMETRIC_STUDY = "Cephalometric study"
RIGHT_JUSTIFY = "Right justify cephlametric printouts*"
# Each image 16 inches wide at 100 dots an inch, wider than any page at real
# size: grey with its last eighth black; the cephalometric image an inch
# high, the intraoral one an inch and a half, to tell their pages apart.
GREY = 128
HEIGHTS = {"cephalometric": 100, "intraoral": 150}


def printing_prepare(context):
    python = import_test.python_with_pydicom()
    if not python:
        if os.environ.get("CI") == "true":
            fail("a Python with pydicom is missing")
        print("SKIP: a Python with pydicom is missing")
        sys.exit(smoke_test.SKIP)
    folder = context["cephalometric"] = os.path.join(context["base"], "cephalometric")
    os.makedirs(folder)
    images = [{"file": name, "patient": "Doe^Jane", "modality": modality, "series": series, "instance": 1,
               "width": 1600, "height": HEIGHTS[kind], "bands": [GREY] * 7 + [0], "spacing": 0.254,
               "study": CEPHALOMETRIC_STUDY, **extra}
              for name, kind, modality, series, extra in (
                  ("ceph.dcm", "cephalometric", "DX", 1, {"bodyPart": "SKULL"}),
                  ("io.dcm", "intraoral", "IO", 2, {}))]
    subprocess.run([python, os.path.join(context["source"], "main", "print_dialogs", "tests", "data",
                                         "layout_images.py"), folder, json.dumps(images)], check=True)
    context["cups"] = selftest_print_test.Cups(context["base"])
    context["cups"].add_queue(QUEUE)
    # The program's environment is made from the test's.
    os.environ["CUPS_SERVER"] = context["cups"].server
    # Real size, each image on its own page of the queue; the set-up done.
    start_page_command_test.write_fields(context["source"], "computer", categories.computer_file(context["root"]),
                                         {"48": 1, "49": 1, "41": 1, "43": QUEUE, "44": QUEUE, "70": 0})


def printing_cleanup(context):
    if context.get("cups"):
        context["cups"].close()


def band_share(page):
    """The printed picture's height in pixels and, along its middle row, what share of it is the black band at the
    image's right end; (0, -1) when the page shows no picture. page is (width, height, grey bytes)."""
    width, height, pixels = page
    rows = [y for y in range(height)
            if sum(1 for v in pixels[y * width:(y + 1) * width] if abs(v - GREY) <= 12) >= width // 4]
    if not rows:
        return 0, -1
    middle = pixels[rows[len(rows) // 2] * width:(rows[len(rows) // 2] + 1) * width]
    # The band's edge may be smoothed into a pixel of neither.
    greys = sum(1 for v in middle if abs(v - GREY) <= 12)
    blacks = sum(1 for v in middle if v < 50)
    return len(rows), blacks / (greys + blacks)


def printed_pages(context, job):
    """The job's pages rasterised in grey at 50 dots an inch, as (width, height, bytes); the job is removed."""
    prefix = os.path.join(context["base"], "page-%d" % context.setdefault("printed", 0))
    context["printed"] += 1
    # The queue's file is moved into place whole.
    subprocess.run(["pdftoppm", "-r", "50", "-gray", job, prefix], check=True)
    os.remove(job)
    pages = []
    for path in sorted(glob.glob(prefix + "-*.pgm")):
        with open(path, "rb") as f:
            data = f.read()
        # A binary PGM: "P5", width, height, maximum, one white space, the bytes.
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            start = at
            while not data[at:at + 1].isspace():
                at += 1
            fields.append(data[start:at])
        width, height = int(fields[1]), int(fields[2])
        pages.append((width, height, data[at + 1:at + 1 + width * height]))
    return pages


def printed_parts(context):
    """Print Images of the open study printed by clicks: for each image, by its kind, the share of its printed part
    that is its black right end."""
    run, screen_map = context["run"], context["screen_map"]
    screen_map.command("Image Operations")
    screen_map.command("Print Images")
    run.wait_window("^Print Images$", 30)
    screen_map.command("Print")
    job = context["cups"].job_file(QUEUE)
    deadline = time.time() + 60
    while time.time() < deadline and not os.path.exists(job):
        time.sleep(0.2)
    if not os.path.exists(job):
        with open(os.path.join(context["cups"].root, "log", "error_log"), errors="replace") as f:
            fail("no print job arrived:\n" + f.read()[-2000:])
    if not purge_tool_test.gone(run, "^Print Images$", 30):
        fail("the print dialog stayed after Print")
    pages = printed_pages(context, job)
    if len(pages) != 2:
        fail("the job has %d pages for the two images" % len(pages))
    # At 50 dots an inch the cephalometric picture is 50 pixels high, the
    # intraoral one 75.
    shares = {}
    for page in pages:
        rows, share = band_share(page)
        if share < 0:
            fail("a printed page shows no image")
        shares["cephalometric" if rows < 62 else "intraoral"] = share
    if len(shares) != 2:
        fail("the pages do not show one image each: %s" % shares)
    return shares


def printed_right_end(context, when, cephalometric_right):
    """Whether the cephalometric image is printed by its right end (a black band of about a quarter of what is
    shown) or by its middle (no band), and the intraoral one always by its middle."""
    shares = printed_parts(context)
    cephalometric, intraoral = shares["cephalometric"], shares["intraoral"]
    if not (cephalometric > 0.15 if cephalometric_right else cephalometric < 0.02):
        fail("%s, the cephalometric image is printed %s (black band %.2f of it)" % (
            when, "by its middle, not right justified" if cephalometric_right else "right justified", cephalometric))
    if intraoral > 0.02:
        fail("%s, the intraoral image is printed right justified (black band %.2f of it)" % (when, intraoral))


def print_commands(context):
    """The cephalometric study opened: the print commands its images' operations offer. The study stays open."""
    first_day_test.open_study(context["run"], context["screen_map"], CEPHALOMETRIC_STUDY, 2, "thumbnails")
    return [e for e in first_day_test.operations(context["run"], context["screen_map"]) if "Print" in e]


def printing_before(context):
    first_day_test.import_samples(context["run"], context["screen_map"], context["root"], None,
                                  context["cephalometric"], 2)
    offered = print_commands(context)
    if offered != ["Print Images"]:
        fail("a new workstation's images offer %s" % offered)
    printed_right_end(context, "with the option off", False)
    start_page(context)


def printer_types(context, key):
    """The drop-down list right of "Support the following printer types:" opened by a click, and moved by the key
    ("Down" from "Window's Printers" to "DICOM Printers", "Up" back)."""
    label = categories.scrolled_into_view(PointerAware(context["run"]), context["screen_map"], "labels",
                                          "Support the following printer types:*")
    # The drop-down list stands on the label's line, right of it.
    rect = label["rect"]
    context["run"].xdotool("mousemove", "--sync", str(rect[2] + 40), str((rect[1] + rect[3]) // 2), "click", "1")
    time.sleep(0.5)
    context["run"].key(key)
    context["run"].key("Return")


def printing_edit(context):
    # The list at the top of the category first, then the box further down.
    printer_types(context, "Down")
    set_box(context, RIGHT_JUSTIFY, True)


def printing_check(context, when):
    offered = print_commands(context)
    start_page(context)
    if offered != ["DICOM Print Images"]:
        fail("%s, the images offer %s" % (when, offered))
    if when == "after a restart":
        # The option, read again from the files, obeyed once Windows printers
        # are offered again.
        categories.open_preferences(context["run"], context["screen_map"])
        categories.choose_category(context["screen_map"], "Printing")
        printer_types(context, "Up")
        categories.press_ok(context["run"], context["screen_map"])
        first_day_test.open_study(context["run"], context["screen_map"], CEPHALOMETRIC_STUDY, 2, "thumbnails")
        printed_right_end(context, when, True)
        start_page(context)


# Imaging Extensions: a plug-in that cannot be loaded switched off. Its own
# sessions: the load warnings come at the start, and the preferences are
# opened again to see what the setting did.

MOUNT_ERROR = "Mount IXDLL File Error"
AUTO_DISABLE = "Auto disable extension that has missing hardware driver or DLLs."


def warnings_answered(context, seconds, over):
    """How many load warnings were shown (and answered) within that time, and a second more after each. The
    warnings come before the window that follows them: once over() sees it, a second more without one ends the
    watch early."""
    run = context["run"]
    count = 0
    deadline = time.time() + seconds
    while time.time() < deadline:
        if over():
            deadline = min(deadline, max(time.time() + 1.0, run.last_input + 1.0))
        found = run.xdotool("search", "--onlyvisible", "--name", "^%s$" % MOUNT_ERROR, check=False)
        if found:
            count += 1
            run.xdotool("windowfocus", "--sync", found.splitlines()[0])
            run.key("Return")
            if not purge_tool_test.gone(run, "^%s$" % MOUNT_ERROR, 5):
                fail("the load warning stayed after Return")
            deadline = max(deadline, time.time() + 1.0)
            continue
        time.sleep(0.2)
    return count


def switched_off(context):
    """The preferences opened (the plug-ins' warnings answered) on the category: how many warned, the Enable/
    Disable page's summary of the switched-off plug-ins, and the dialog."""
    screen_map = context["screen_map"]
    screen_map.command("Advanced User Tools")
    screen_map.command("Preferences")
    smoke_test.sign_in(context["run"], None, smoke_test.PASSWORD)
    warned = warnings_answered(context, 3, lambda: context["run"].xdotool("search", "--onlyvisible", "--name",
                                                                          "^%s$" % TITLE, check=False))
    dialog = context["run"].wait_window("^%s$" % TITLE)
    categories.choose_category(screen_map, "Imaging Extensions")
    found = screen_map.wait("the switched-off plug-ins", lambda es: next(
        (e for e in es if e["title"] == TITLE and e["text"].startswith("Enabled IXDLLs:")), None), 20)
    return warned, found["text"][found["text"].find("Disabled IXDLLs:"):], dialog


def switched_off_in_file(context, name):
    """Whether this computer's on/off list file holds the plug-in switched off."""
    reader = os.path.join(context["source"], "main", "capture", "tests", "data", "on_off_file.py")
    for path in glob.glob(os.path.join(context["root"], "Configs", "*IXDLLOnOff.CFG")):
        listed = subprocess.run([sys.executable, reader, "read", path], capture_output=True, text=True).stdout
        if ("0 " + name) in listed.splitlines():
            return True
    return False


def imaging_extensions_case(context):
    folder = os.path.join(context["root"], "Bin")
    shutil.copy(context["file"], os.path.join(folder, "MissingDependency.IXDLL"))
    # The start looks at the capture plug-ins: the one whose library is
    # missing warns, and without the setting stays switched on.
    warned = started_with_warnings(context, "first")
    if warned != 1:
        fail("the start gave %d load warnings, not 1" % warned)
    warned, shown, dialog = switched_off(context)
    if warned or shown != "Disabled IXDLLs: <None>":
        fail("without the setting, %d more warnings and the page shows %s" % (warned, shown))
    set_box(context, AUTO_DISABLE, True)
    picture(context, dialog, "preferences-program-imaging-extensions.png")
    categories.press_ok(context["run"], context["screen_map"])

    # At once: a plug-in installed while the program runs, found when the
    # preferences open again, warns once and is switched off.
    shutil.copy(context["file"], os.path.join(folder, "MissingDriver.IXDLL"))
    warned, shown, dialog = switched_off(context)
    if warned != 1 or "MissingDriver" not in shown or "MissingDependency" in shown:
        fail("after OK, %d warnings and the page shows %s" % (warned, shown))
    cancel(context)
    closed(context)
    if not switched_off_in_file(context, "MissingDriver.IXDLL"):
        fail("the on/off list does not hold MissingDriver switched off")

    # After a restart only the first plug-in warns (the second is off, and is
    # not loaded to be listed), and is switched off now.
    warned = started_with_warnings(context, "second")
    if warned != 1:
        fail("after a restart the start gave %d load warnings, not 1" % warned)
    warned, shown, dialog = switched_off(context)
    # Both plug-ins the list holds are off now.
    if warned or shown != "Disabled IXDLLs: <All>":
        fail("after a restart, %d more warnings and the page shows %s" % (warned, shown))
    cancel(context)
    closed(context)
    if not switched_off_in_file(context, "MissingDependency.IXDLL"):
        fail("the on/off list does not hold MissingDependency switched off")


# Other Extensions: what the storage plug-in is handed.

def exported_syntaxes(context):
    """The transfer syntaxes of the study's images as the storage plug-in received them, and their count."""
    copies = context["copies"]
    for name in os.listdir(copies):
        os.remove(os.path.join(copies, name))
    screen_map = context["screen_map"]
    first_day_test.open_study(context["run"], screen_map)
    screen_map.command("Image Operations")
    screen_map.command("Burn/Export/Send Study")
    screen_map.command("a")
    deadline = time.time() + 30
    while time.time() < deadline and len(os.listdir(copies)) < first_day_test.SAMPLES:
        time.sleep(0.3)
    time.sleep(0.5)
    syntaxes = set()
    for name in sorted(os.listdir(copies)):
        dumped = subprocess.run(["dcmdump", "-q", "+P", "0002,0010", os.path.join(copies, name)],
                                capture_output=True, text=True).stdout
        syntaxes.add(dumped[dumped.find("=") + 1:].split()[0] if "=" in dumped else dumped.strip())
    start_page(context)
    return syntaxes, len(os.listdir(copies))


def exported_as(context, when, expected):
    syntaxes, count = exported_syntaxes(context)
    names = {"JPEGBaseline": JPEG_BASELINE, "LittleEndianExplicit": EXPLICIT_LITTLE_ENDIAN}
    if count != first_day_test.SAMPLES or {names.get(s, s) for s in syntaxes} != {expected}:
        fail("%s, the plug-in was handed %d images in %s, not %s" % (when, count, syntaxes, expected))


def other_extensions_prepare(context):
    shutil.copy(context["file"], os.path.join(context["root"], "Bin"))
    context["copies"] = os.path.join(context["base"], "exported")
    os.makedirs(context["copies"])
    # The program's environment is made from the test's.
    os.environ["CAPTURE_TEST_COPY"] = context["copies"]
    os.environ["CAPTURE_TEST_LOG"] = os.path.join(context["base"], "storage.log")


def other_extensions_before(context):
    first_day_test.import_samples(context["run"], context["screen_map"], context["root"], None)
    exported_as(context, "on a new workstation", JPEG_BASELINE)


# Advanced: the weekly clean-up of the program's data folder.

CLEAN_UP = "Automatically clean up the"


def program_data_folder(context):
    """The maker's folder of the program's data, under the program data folder ($XDG_DATA_HOME here)."""
    folder = os.path.join(context["base"], "home", ".local", "share", "Orvane", "QuillmossKRM")
    os.makedirs(folder, exist_ok=True)
    return folder


def clean_up_due(context):
    """The stored time of the last clean-up (field 231, an OLE date) moved back to 1899 in place, and the file's
    seal ("QMCF" and the CRC-32 of the bytes before it) made again, so that the next start finds a clean-up due
    and every other field keeps what the program wrote."""
    computer = categories.computer_file(context["root"])
    last = categories.stored_fields(context, "computer", computer)["231"]
    if last < 2.0:
        return  # never cleaned up: due already
    with open(computer, "rb") as f:
        data = f.read()
    stamp = struct.pack("<d", last)
    if data[-8:-4] != b"QMCF" or data[:-8].count(stamp) != 1:
        fail("the last clean-up time %r is not found once in the per-computer file" % last)
    data = data[:-8].replace(stamp, struct.pack("<d", 1.0))
    with open(computer, "wb") as f:
        f.write(data + b"QMCF" + struct.pack("<I", zlib.crc32(data)))


def left_behind(context):
    """A file left in the program data folder, and a clean-up due."""
    with open(os.path.join(program_data_folder(context), "Left behind.TMP"), "w") as f:
        f.write("left behind\n")
    clean_up_due(context)


def is_left(context):
    return os.path.exists(os.path.join(program_data_folder(context), "Left behind.TMP"))


def advanced_before(context):
    # The files written afresh after the first start say "never cleaned up".
    if is_left(context):
        fail("a new workstation's start did not clean up the program data folder")


def advanced_edit(context):
    caption = context["screen_map"].wait("the clean-up box", lambda es: [
        e for e in es if e["kind"] == "buttons" and e["title"] == TITLE and e["text"].startswith(CLEAN_UP)])[0]["text"]
    set_box(context, caption, False)


def advanced_check(context, when):
    # The clean-up is a start's: after OK the file holds the choice, and the
    # start after it leaves the folder alone.
    if when == "after OK":
        stored = categories.stored_fields(context, "computer", categories.computer_file(context["root"])).get("230")
        if stored != 0:
            fail("after OK, the per-computer file holds the clean-up as %r" % stored)
    elif not is_left(context):
        fail("%s, with the clean-up switched off, the start cleaned up the program data folder" % when)


def own_case(case, tools_needed=()):
    return lambda program, source, extra: own_run(program, source, lambda c: (c.update(file=extra), case(c)),
                                                   tools_needed)


def shared_case(category, tools_needed=(), prepare=None):
    def run(program, source, extra):
        def prepared(context):
            context["file"] = extra
            if prepare:
                prepare(context)
        category.prepare = prepared
        return categories.run_category(program, source, category, ("Xvfb", "xdotool", "import") + tuple(tools_needed))
    return run


CASES = {
    "DICOM": own_case(dicom_case, ("storescp", "dcmdump")),
    "Printing": shared_case(categories.Category("Printing", "preferences-program-printing.png", printing_edit,
                                                printing_check, printing_before, cleanup=printing_cleanup),
                            ("/usr/sbin/cupsd", "lpadmin", "pdftoppm"), printing_prepare),
    "Imaging Extensions": own_case(imaging_extensions_case),
    "Other Extensions": shared_case(categories.Category(
        "Other Extensions", "preferences-program-other-extensions.png",
        lambda context: set_box(context, "Compress exported DICOM images*", False),
        lambda context, when: exported_as(context, when, EXPLICIT_LITTLE_ENDIAN), other_extensions_before),
        ("dcmdump",), other_extensions_prepare),
    "Advanced": shared_case(categories.Category("Advanced", "preferences-program-advanced.png", advanced_edit,
                                                advanced_check, advanced_before, left_behind,
                                                restarting=left_behind)),
}


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__)
        return 2
    program, source, name = sys.argv[1:4]
    if name not in CASES:
        fail("no category '%s' here; these are: %s" % (name, ", ".join(CASES)))
    return CASES[name](program, source, sys.argv[4] if len(sys.argv) > 4 else None)


if __name__ == "__main__":
    sys.exit(main())
