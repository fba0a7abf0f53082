#!/usr/bin/env python3
"""Printing from the retrieved-images page through the real QuillmossKRM
under Xvfb, driven with xdotool as an operator would: a sign-in, IMPORT of the
full-mouth series written by pydicom, a query of the patient, View, then
"Image Operations" and "Print Images", whose dialog's Print sends every
image, each on its own page, as one job to the raw queue of a private cupsd
on 127.0.0.1. The job has a page an image (pdfinfo); the python3 audit
listener on 127.0.0.1 receives the print event (19) with the images; the
start-up's timing log names the print layouts' step.

  print_program_test.py <QuillmossKRM> <source root>

Commands and buttons are found by their captions in the program's window map
(QUILLMOSS_WINDOW_MAP), never at places measured once. A missing Xvfb,
xdotool, ImageMagick, cupsd, lpadmin, pdfinfo or a Python with pydicom fails
the test under CI and skips it (exit 77) elsewhere."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SOURCE = sys.argv[2]
sys.path.insert(0, os.path.join(SOURCE, "main", "shell", "app", "tests"))
sys.path.insert(0, os.path.join(SOURCE, "main", "pages", "tests"))
import import_test  # noqa: E402  (IMPORT through the command line)
import selftest_print_test  # noqa: E402  (the private cupsd)
import single_image_program_test as pages  # noqa: E402  (the sign-in)
import smoke_test  # noqa: E402  (the program and display helpers)
import study_mount_program_test as mount  # noqa: E402  (the images and the query road)

fail = smoke_test.fail
CONFIGURATION = os.path.join(SOURCE, "main", "shell", "configuration", "tests", "data", "configuration_files.py")
AUDIT_LISTENER = os.path.join(SOURCE, "main", "databases", "tests", "data", "audit_listener.py")
PRINT_EVENT = 19


def button(screen_map, title, caption):
    entry = screen_map.wait("the button '%s' in '%s'" % (caption, title), lambda entries: next(
        (e for e in entries if e["kind"] == "buttons" and e["title"] == title and e["text"] == caption and
         e["enabled"]), None))
    mount.click_screen(screen_map.run, entry["rect"])


def main():
    program = sys.argv[1]
    python = import_test.python_with_pydicom()
    for tool, present in [(t, shutil.which(t)) for t in ("Xvfb", "xdotool", "import", "/usr/sbin/cupsd", "lpadmin",
                                                         "pdfinfo")] + [("a Python with pydicom", python)]:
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
    audit = None
    run = None
    try:
        audit = subprocess.Popen([sys.executable, AUDIT_LISTENER, "read"], stdout=subprocess.PIPE, text=True)
        port = int(re.match(r"PORT (\d+)", audit.stdout.readline()).group(1))
        received = []
        threading.Thread(target=lambda: received.extend(iter(audit.stdout.readline, "")), daemon=True).start()
        root, files, images = mount.prepare(program, display, base, "print", python)
        configs = os.path.join(root, "Configs")
        spec = os.path.join(base, "print-spec.json")
        # Audit trails to the listener; Windows printers offered; every
        # operator signs in (as the images' preparation asked).
        with open(spec, "w") as f:
            json.dump({"values": {"93": 1, "27": 1, "97": "127.0.0.1", "98": port, "99": 1, "190": 0}}, f)
        subprocess.run([sys.executable, CONFIGURATION, "make", "shared", os.path.join(configs, "Configuration.PUBCFG"),
                        spec], check=True)
        computer = [p for p in os.listdir(configs) if p.endswith("_Configuration.CFG")][0]
        with open(spec, "w") as f:
            # Each image on its own page, on the queue below.
            json.dump({"values": {"48": 1, "49": 1, "44": "Radiology", "70": 0}}, f)
        subprocess.run([sys.executable, CONFIGURATION, "make", "computer", os.path.join(configs, computer), spec],
                       check=True)
        bin_folder = os.path.join(root, "Bin")
        os.makedirs(bin_folder, exist_ok=True)
        open(os.path.join(bin_folder, "OrvaneDiagnostic.TXT"), "w").close()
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
        for attempt in range(3):
            if not screen_map.has_command("Print Images"):
                screen_map.command("Image Operations")
            screen_map.command("Print Images")
            if mount.visible_window(run, "^Print Images$", 15):
                break
        dialog = run.wait_window("^Print Images$", 30)
        if os.environ.get("QM_PAGES_DOC_DIR"):
            time.sleep(0.5)
            run.picture(dialog, os.path.join(os.path.abspath(os.environ["QM_PAGES_DOC_DIR"]),
                                             "print-images-program.png"))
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
        mount.wait_until(run, folder, "the print dialog to close", lambda: not run.xdotool(
            "search", "--onlyvisible", "--name", "^Print Images$", check=False))
        # The print event with the images' patient.
        deadline = time.time() + 30
        event = None
        while time.time() < deadline and event is None:
            for line in list(received):
                if line.startswith("PACKET "):
                    packet = json.loads(line.split(" ", 2)[2])
                    if packet.get("type") == PRINT_EVENT:
                        event = packet
            time.sleep(0.2)
        if event is None:
            fail("the audit listener received no print event:\n" + "".join(received)[-2000:])
        if event["patient_id"] != mount.PATIENT_ID or "Print image(s)" not in event["text"]:
            fail("the print event is %r" % event)
    finally:
        if run and run.process.poll() is None:
            run.process.kill()
            run.process.wait(10)
        if audit and audit.poll() is None:
            audit.kill()
            audit.wait(10)
        if cups:
            cups.close()
        display.close()
        if not os.environ.get("QM_KEEP"):
            shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
