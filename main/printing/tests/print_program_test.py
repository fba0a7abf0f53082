#!/usr/bin/env python3
"""Printing from the retrieved-images page through the real QuillmossKRM
under Xvfb, driven with xdotool as an operator would: a sign-in, IMPORT of the
full-mouth series written by pydicom, a query of the patient, View, then
"Image Operations", "Print Images" and "Windows Print Images", whose
dialog's Print sends every image, each on its own page, as one job to the raw
queue of a private cupsd on 127.0.0.1, then "DICOM Print Images", whose
dialog's Print sends each image as a film to DCMTK's dcmprscp on 127.0.0.1 at
a run-time port (the site's printer list written by the printer definitions'
writer: a printer of grey films, which also takes the patient's 24-bit
photograph, as grey). The job has a page an image (pdfinfo); with "Print images labels"
ticked each page shows the angle label stored in its image (pdftoppm), its
header names the computer and the signed-in operator in balanced quotes and
the patient is named as a person reads the name, never in the DICOM form
(pdftotext); the print server stores a hardcopy image an image (dcmdump); the
python3 audit listener on 127.0.0.1 receives the print events (19 and 20)
with the images' patient; the start-up's timing log names the print layouts'
step.

  print_program_test.py <QuillmossKRM> <source root>

Commands and buttons are found by their captions in the program's window map
(QUILLMOSS_WINDOW_MAP), never at places measured once. A missing Xvfb,
xdotool, ImageMagick, cupsd, lpadmin, pdfinfo or a Python with pydicom fails
the test under CI and skips it (exit 77) elsewhere."""
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

SOURCE = sys.argv[2]
sys.path.insert(0, os.path.join(SOURCE, "main", "app", "tests"))
sys.path.insert(0, os.path.join(SOURCE, "main", "pages", "tests"))
import import_test  # noqa: E402  (IMPORT through the command line)
import selftest_print_test  # noqa: E402  (the private cupsd)
import single_image_program_test as pages  # noqa: E402  (the sign-in)
import smoke_test  # noqa: E402  (the program and display helpers)
import study_mount_program_test as mount  # noqa: E402  (the images and the query road)

fail = smoke_test.fail
CONFIGURATION = os.path.join(SOURCE, "main", "configuration", "tests", "data", "configuration_files.py")
AUDIT_LISTENER = os.path.join(SOURCE, "main", "databases", "tests", "data", "audit_listener.py")
PRINTER_WRITER = os.path.join(SOURCE, "main", "dicom_client", "tests", "data", "printer_definitions.py")
LABEL_WRITER = os.path.join(SOURCE, "main", "annotations", "tests", "data", "label_blob.py")
PRINT_EVENT = 19
# A white angle of two arms 100 pixels long, 6 pixels wide, over the middle
# of each image's plain grey field.
ANGLE = [{"kind": "angle", "x": 110, "y": 150, "a1": [0, -100], "a2": [100, 0], "color": 0xFFFFFF, "pen": 6,
          "textcolor": 0xFFFFFF, "transparent": 1}]
DICOM_PRINT_EVENT = 20
HARDCOPY = "(0008,0016) UI [1.2.840.10008.5.1.1.29]"


class FilmPrinter:
    """dcmprscp with a configuration of its own, storing what it prints."""

    def __init__(self, base):
        self.root = os.path.join(base, "printer")
        for sub in ("db", "spool"):
            os.makedirs(os.path.join(self.root, sub))
        for attempt in range(5):
            probe = socket.socket()
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
            probe.close()
            config = os.path.join(self.root, "dcmpstat.cfg")
            with open(config, "w") as f:
                f.write("[[GENERAL]]\n[PRINT]\nDirectory = %s\n[DATABASE]\nDirectory = %s\n[[COMMUNICATION]]\n"
                        "[QMPRINTER]\nAetitle = QMPRINT\nDescription = test\nHostname = localhost\nPort = %d\n"
                        "Type = LOCALPRINTER\nDisplayFormat = 1,1\nFilmSizeID = 8INX10IN\\8_5INX11IN\n"
                        "MagnificationType = REPLICATE\\NONE\nMediumType = PAPER\\CLEAR FILM\n"
                        "FilmDestination = MAGAZINE\\PROCESSOR\nMaxDensity = 320\nMinDensity = 20\n"
                        "MaxPDU = 32768\nImplicitOnly = false\nSupports12Bit = true\n"
                        "SupportsPresentationLUT = false\nPresentationLUTinFilmSession = false\n"
                        "PresentationLUTMatchRequired = false\nSupportsTrim = true\nSupportsImageSize = true\n"
                        "SupportsDecimateCrop = true\n" % (os.path.join(self.root, "spool"),
                                                         os.path.join(self.root, "db"), self.port))
            self.process = subprocess.Popen(["dcmprscp", "-c", config, "-p", "QMPRINTER"], cwd=self.root,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.time() + 10
            while time.time() < deadline and self.process.poll() is None:
                try:
                    socket.create_connection(("127.0.0.1", self.port), 0.2).close()
                    return
                except OSError:
                    time.sleep(0.1)
            self.close()
        fail("dcmprscp did not start")

    def hardcopies(self):
        found = 0
        db = os.path.join(self.root, "db")
        for name in os.listdir(db):
            if name.endswith(".dcm"):
                dump = subprocess.run(["dcmdump", "-q", "-Un", os.path.join(db, name)], capture_output=True,
                                      text=True).stdout
                found += HARDCOPY in dump
        return found

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)


def add_colour_page(python, files, images):
    """A 24-bit photograph of the patient in a series of its own: the grey
    film printer gets it as a grey image."""
    path = os.path.join(files, "colour.dcm")
    sop = "1.2.826.0.1.3680043.9.7777.156.6.1"
    script = ("import sys, numpy, pydicom\n"
              "ds = pydicom.dcmread(sys.argv[1])\n"
              "ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID = sys.argv[3]\n"
              "ds.SeriesInstanceUID = '1.2.826.0.1.3680043.9.7777.156.7'\n"
              "ds.SeriesNumber = 3\n"
              "ds.InstanceNumber = 1\n"
              "pixels = numpy.zeros((ds.Rows, ds.Columns, 3), dtype=numpy.uint8)\n"
              "pixels[:, :] = (200, 60, 60)\n"
              "ds.SamplesPerPixel = 3\n"
              "ds.PhotometricInterpretation = 'RGB'\n"
              "ds.PlanarConfiguration = 0\n"
              "ds.PixelData = pixels.tobytes()\n"
              "ds.save_as(sys.argv[2])\n")
    photo = next(image for image in images if image["modality"] == "XC")
    subprocess.run([python, "-c", script, photo["path"], path, sop], check=True)
    images.append({"path": path, "sop": sop, "modality": "XC", "grey": 0, "teeth": "-"})


def store_angle_label(python, base, images):
    """Every image file gets the angle in its label attribute (C000,0007)."""
    blob = os.path.join(base, "angle.blob")
    subprocess.run([sys.executable, LABEL_WRITER, "write", blob, json.dumps(ANGLE)], check=True)
    script = ("import sys, pydicom\n"
              "blob = open(sys.argv[1], 'rb').read()\n"
              "for path in sys.argv[2:]:\n"
              "    ds = pydicom.dcmread(path)\n"
              "    ds.add_new(0xC0000007, 'OB', blob)\n"
              "    ds.save_as(path)\n")
    subprocess.run([python, "-c", script, blob] + [image["path"] for image in images], check=True)


def check_printed_pages(job, base, images):
    """The labels, the header and the patient's name of every printed page."""
    text = subprocess.run(["pdftotext", "-layout", job, "-"], capture_output=True, text=True).stdout
    headers = re.findall(r"Printed from '[^'\n]*' by '[^\n]*", text)
    if len(headers) != len(images):
        fail("%d pages name where they were printed from, for %d images:\n%s" % (len(headers), len(images),
                                                                                text[:3000]))
    for header in headers:
        if not re.match(r"Printed from '[^']+' by 'admin'\s*$", header):
            fail("the page header reads %r, not the signed-in operator 'admin' in balanced quotes" % header)
    if "Mount^Study" in text or text.count("Mount, Study") < len(images):
        fail("the patient is printed in the DICOM form, not as a person reads the name:\n" + text[:3000])
    raster = os.path.join(base, "page")
    subprocess.run(["pdftoppm", "-r", "60", "-gray", "-png", job, raster], check=True)
    for number in range(1, len(images) + 1):
        pages_found = sorted(p for p in os.listdir(base) if p.startswith("page-") and p.endswith(".png"))
        page = os.path.join(base, pages_found[number - 1])
        # The grey field of the image: the grey most pixels show; the angle's
        # white arms lie inside it, away from the image's white frame.
        dump = subprocess.run(["convert", page, "-depth", "8", "gray:-"], capture_output=True).stdout
        size = subprocess.run(["identify", "-format", "%w %h", page], capture_output=True, text=True).stdout
        width, height = (int(v) for v in size.split())
        # The title box is silver (192); every image is of another grey.
        counts = {}
        for v in dump:
            if 30 <= v <= 220 and not 188 <= v <= 196:
                counts[v] = counts.get(v, 0) + 1
        grey = max(counts, key=counts.get) if counts else None
        field = [(i % width, i // width) for i, v in enumerate(dump) if grey is not None and abs(v - grey) <= 2]
        if not field:
            fail("page %d shows no image" % number)
        left, right = min(x for x, _ in field), max(x for x, _ in field)
        top, bottom = min(y for _, y in field), max(y for _, y in field)
        inset_x, inset_y = (right - left) // 8, (bottom - top) // 8
        white = sum(1 for y in range(top + inset_y, bottom - inset_y) for x in range(left + inset_x, right - inset_x)
                    if dump[y * width + x] >= 235)
        if white < 10:
            fail("page %d shows the image without its angle label (%d white pixels inside the image)" %
                 (number, white))


def print_command(run, screen_map, caption, title):
    """"Print Images" and its entry, until the dialog of that title shows."""
    for attempt in range(3):
        if not screen_map.has_command(caption):
            if not screen_map.has_command("Print Images"):
                screen_map.command("Image Operations")
            screen_map.command("Print Images")
        screen_map.command(caption)
        if mount.visible_window(run, "^%s$" % title, 15):
            break
    return run.wait_window("^%s$" % title, 30)


def audit_event(received, kind):
    deadline = time.time() + 30
    while time.time() < deadline:
        for line in list(received):
            if line.startswith("PACKET "):
                packet = json.loads(line.split(" ", 2)[2])
                if packet.get("type") == kind:
                    return packet
        time.sleep(0.2)
    fail("the audit listener received no event %d:\n%s" % (kind, "".join(received)[-2000:]))


def button(screen_map, title, caption):
    entry = screen_map.wait("the button '%s' in '%s'" % (caption, title), lambda entries: next(
        (e for e in entries if e["kind"] == "buttons" and e["title"] == title and e["text"] == caption and
         e["enabled"]), None))
    mount.click_screen(screen_map.run, entry["rect"])


def main():
    program = sys.argv[1]
    python = import_test.python_with_pydicom()
    for tool, present in [(t, shutil.which(t)) for t in ("Xvfb", "xdotool", "import", "/usr/sbin/cupsd", "lpadmin",
                                                         "pdfinfo", "pdftotext", "pdftoppm", "convert", "dcmprscp",
                                                         "dcmdump")] + [("a Python with pydicom", python)]:
        if not present:
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-print-")
    folder = os.path.join(base, "work")
    os.makedirs(folder)
    cups = None
    printer = None
    audit = None
    run = None
    try:
        audit = subprocess.Popen([sys.executable, AUDIT_LISTENER, "read"], stdout=subprocess.PIPE, text=True)
        port = int(re.match(r"PORT (\d+)", audit.stdout.readline()).group(1))
        received = []
        threading.Thread(target=lambda: received.extend(iter(audit.stdout.readline, "")), daemon=True).start()
        root, files, images = mount.prepare(program, display, base, "print", python)
        add_colour_page(python, files, images)
        store_angle_label(python, base, images)
        configs = os.path.join(root, "Configs")
        spec = os.path.join(base, "print-spec.json")
        # Audit trails to the listener; Windows printers offered; every
        # operator signs in (as the images' preparation asked).
        with open(spec, "w") as f:
            json.dump({"values": {"93": 1, "27": 3, "97": "127.0.0.1", "98": port, "99": 1, "190": 0}}, f)
        subprocess.run([sys.executable, CONFIGURATION, "make", "shared", os.path.join(configs, "Configuration.PUBCFG"),
                        spec], check=True)
        computer = [p for p in os.listdir(configs) if p.endswith("_Configuration.CFG")][0]
        with open(spec, "w") as f:
            # Each image on its own page, on the queue below.
            json.dump({"values": {"48": 1, "49": 1, "44": "Radiology", "70": 0, "78": "Film room"}}, f)
        subprocess.run([sys.executable, CONFIGURATION, "make", "computer", os.path.join(configs, computer), spec],
                       check=True)
        bin_folder = os.path.join(root, "Bin")
        os.makedirs(bin_folder, exist_ok=True)
        open(os.path.join(bin_folder, "OrvaneDiagnostic.TXT"), "w").close()
        printer = FilmPrinter(base)
        subprocess.run([sys.executable, PRINTER_WRITER, "peer",
                        os.path.join(root, "Databases", "DICOMPrintServersV16.DAT"), "Film room", "QMPRINT",
                        "127.0.0.1", str(printer.port)], check=True)
        cups = selftest_print_test.Cups(base)
        cups.add_queue("Radiology")
        env = smoke_test.environment_for(base, display, root)
        env["CUPS_SERVER"] = cups.server
        env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, "window.map")
        run = smoke_test.Program(program, display, env)
        try:
            window = pages.sign_in(run)
        except SystemExit:
            picture = os.path.join(os.environ.get("QM_PICTURE_ON_FAILURE_DIR", folder), "failed.png")
            subprocess.run(["import", "-window", "root", picture], env=run.environment, check=False)
            print("picture " + os.path.abspath(picture))
            raise
        # Read before IMPORT's own run writes the same log again.
        logs = [p for p in os.listdir(bin_folder) if p.endswith("_Diagnostic.LOG")]
        timing = "".join(open(os.path.join(bin_folder, p), errors="replace").read() for p in logs)
        if "Print layout initialization" not in timing:
            fail("the timing log does not name the print layouts' step:\n" + timing[-2000:])
        answer = import_test.run_import(program, env, [files, "*.dcm", "TRUE", "FALSE"],
                                        os.path.join(base, "result.txt"))
        if answer.count(" - Imported") != len(images):
            fail("IMPORT answered %r" % answer)
        screen_map = mount.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], folder)
        mount.open_retrieved_images(run, window, folder, screen_map)
        dialog = print_command(run, screen_map, "Windows Print Images", "Print Images")
        if os.environ.get("QM_PAGES_DOC_DIR"):
            time.sleep(0.5)
            run.picture(dialog, os.path.join(os.path.abspath(os.environ["QM_PAGES_DOC_DIR"]),
                                             "print-images-program.png"))
        labels = screen_map.wait("the check box 'Print images labels'", lambda entries: next(
            (e for e in entries if e["kind"] == "buttons" and e["title"] == "Print Images" and
             e["text"] == "Print images labels" and e["enabled"]), None))
        if not labels["selected"]:
            mount.click_screen(run, labels["rect"])
            screen_map.wait("'Print images labels' ticked", lambda entries: any(
                e["kind"] == "buttons" and e["text"] == "Print images labels" and e["selected"] for e in entries))
        button(screen_map, "Print Images", "Print")
        job = cups.job_file("Radiology")
        deadline = time.time() + 90
        while time.time() < deadline and not os.path.exists(job):
            time.sleep(0.2)
        if not os.path.exists(job):
            with open(os.path.join(cups.root, "log", "error_log"), errors="replace") as f:
                fail("no print job arrived:\n" + f.read()[-2000:])
        info = subprocess.run(["pdfinfo", job], capture_output=True, text=True).stdout
        pages_printed = re.search(r"Pages:\s+(\d+)", info)
        if not pages_printed or int(pages_printed.group(1)) != len(images):
            fail("the job has %s pages for %d images:\n%s" % (pages_printed and pages_printed.group(1), len(images),
                                                             info))
        check_printed_pages(job, base, images)
        mount.wait_until(run, folder, "the print dialog to close", lambda: not run.xdotool(
            "search", "--onlyvisible", "--name", "^Print Images$", check=False))
        # The print event with the images' patient.
        event = audit_event(received, PRINT_EVENT)
        if event["patient_id"] != mount.PATIENT_ID or "Print image(s)" not in event["text"]:
            fail("the print event is %r" % event)

        dialog = print_command(run, screen_map, "DICOM Print Images", "Print Dicom Images")
        if os.environ.get("QM_PAGES_DOC_DIR"):
            time.sleep(0.5)
            run.picture(dialog, os.path.join(os.path.abspath(os.environ["QM_PAGES_DOC_DIR"]),
                                             "dicom-print-images-program.png"))
        button(screen_map, "Print Dicom Images", "Print")
        mount.wait_until(run, folder, "a film an image", lambda: printer.hardcopies() >= len(images), timeout=120)
        mount.wait_until(run, folder, "the DICOM print dialog to close", lambda: not run.xdotool(
            "search", "--onlyvisible", "--name", "^Print Dicom Images$", check=False))
        event = audit_event(received, DICOM_PRINT_EVENT)
        if event["patient_id"] != mount.PATIENT_ID:
            fail("the DICOM print event is %r" % event)
        if printer.hardcopies() != len(images):
            fail("the print server stored %d films for %d images" % (printer.hardcopies(), len(images)))
    finally:
        if run and run.process.poll() is None:
            run.process.kill()
            run.process.wait(10)
        if audit and audit.poll() is None:
            audit.kill()
            audit.wait(10)
        if cups:
            cups.close()
        if printer:
            printer.close()
        display.close()
        if not os.environ.get("QM_KEEP"):
            shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
