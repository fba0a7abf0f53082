#!/usr/bin/env python3
"""The patient conflict list printed by the real QuillmossKRM under Xvfb to a
raw queue of a private cupsd on 127.0.0.1: with "Check new patient data for
potential conflicts with existing patients" on (shared field 181), IMPORT
stores a patient, the start page's Capture Images opens the worklist page,
a patient of the same ID under another name is typed there, and its Capture
Images shows the "Patient Conflict List" before any image is taken. Its Print button, then
Print in "Select Printer", puts a PDF on the queue that pdftotext reads as
the "Potential Patient Conflicts" report with both patients; Cancel then
keeps the program on the worklist page.

  conflict_print_program_test.py <QuillmossKRM> <source root>

Buttons are found by their captions in the program's window map
(QUILLMOSS_WINDOW_MAP). With QM_PAGES_DOC_DIR set, the dialog is pictured
there. A missing Xvfb, xdotool, ImageMagick, cupsd, lpadmin, pdftotext or a
Python with pydicom fails the test under CI and skips it (exit 77)
elsewhere."""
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
import selftest_print_test  # noqa: E402  (the private CUPS queue)
import smoke_test  # noqa: E402  (the program and display helpers)
import study_mount_program_test as mount  # noqa: E402  (the window map)

fail = smoke_test.fail
CONFIGURATION = os.path.join(SOURCE, "main", "configuration", "tests", "data", "configuration_files.py")
SOP = "1.2.826.0.1.3680043.9.7777.181.3.1"


def button(screen_map, title, caption):
    """Waits for the enabled button of that caption in the window of that title
    (None: the main window) and clicks it."""
    entry = screen_map.wait("the button '%s' in '%s'" % (caption, title or "the main window"), lambda entries: next(
        (e for e in entries if e["kind"] == "buttons" and (mount.is_main(e["title"]) if title is None else
                                                           e["title"] == title) and
         e["text"] == caption and e["enabled"]), None))
    mount.click_screen(screen_map.run, entry["rect"])


def main():
    program = sys.argv[1]
    python = import_test.python_with_pydicom()
    for tool, present in [(t, shutil.which(t)) for t in ("Xvfb", "xdotool", "import", "/usr/sbin/cupsd", "lpadmin",
                                                         "pdftotext")] + [("a Python with pydicom", python)]:
        if not present:
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-conflict-print-")
    folder = os.path.join(base, "work")
    os.makedirs(folder)
    cups = None
    run = None
    try:
        root = smoke_test.first_start(program, display, base, None)
        spec = os.path.join(base, "spec.json")
        with open(spec, "w") as f:
            # The check on; no worklist field required beyond what is typed.
            f.write('{"values": {"181": 1, "24": 0}}')
        subprocess.run([sys.executable, CONFIGURATION, "make", "shared",
                        os.path.join(root, "Configs", "Configuration.PUBCFG"), spec], check=True)
        files = os.path.join(base, "files")
        os.makedirs(files)
        subprocess.run([python, os.path.join(SOURCE, "main", "pages", "tests", "data", "write_page_images.py"),
                        os.path.join(files, "image.dcm"), "grey", "64", "64", "0.1", SOP], check=True)
        cups = selftest_print_test.Cups(base)
        cups.add_queue("Radiology")
        env = smoke_test.environment_for(base, display, root)
        env["CUPS_SERVER"] = cups.server
        env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, "window.map")
        run = smoke_test.Program(program, display, env)
        run.wait_window("^RIZadiriv")
        answer = import_test.run_import(program, env, [files, "*.dcm", "TRUE", "FALSE"],
                                        os.path.join(base, "result.txt"))
        if answer != os.path.join(files, "image.dcm") + " - Imported":
            fail("IMPORT answered %r" % answer)
        screen_map = mount.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], folder)
        # The start page's Capture Images opens the worklist page, whose
        # Patient ID field has the focus; the typed patient has the stored
        # patient's ID (PAGE157 "Page^Single") under another name.
        main_window = run.wait_window("^RIZadiriv")
        button(screen_map, None, "Capture Images")
        screen_map.wait("the worklist page", lambda entries: any(
            e["kind"] == "buttons" and mount.is_main(e["title"]) and e["text"] == "Continue Using Selected Entry"
            for e in entries))
        run.xdotool("windowfocus", "--sync", main_window, check=False)
        for text in ("PAGE157", "JONES", "MARY", "1980", "02", "02"):
            run.key("ctrl+a")
            run.type(text)
            run.key("Tab")
        button(screen_map, None, "Capture Images")
        conflicts = run.wait_window("^Patient Conflict List$", 60)
        if os.environ.get("QM_PAGES_DOC_DIR"):
            time.sleep(0.5)  # (the list paints its rows after the window shows)
            run.picture(conflicts, os.path.join(os.path.abspath(os.environ["QM_PAGES_DOC_DIR"]),
                                                "patient-conflicts-program.png"))
        button(screen_map, "Patient Conflict List", "Print")
        run.wait_window("^Select Printer$", 30)
        button(screen_map, "Select Printer", "Print")
        job = cups.job_file("Radiology")
        deadline = time.time() + 60
        while time.time() < deadline and not os.path.exists(job):
            time.sleep(0.2)
        if not os.path.exists(job):
            with open(os.path.join(cups.root, "log", "error_log"), errors="replace") as f:
                fail("no print job arrived:\n" + f.read()[-2000:])
        with open(job, "rb") as f:
            if f.read(5) != b"%PDF-":
                fail("the job is not a PDF")
        text = subprocess.run(["pdftotext", "-layout", job, "-"], capture_output=True, text=True).stdout
        # (The PDF's text joins "fl" into one ligature.)
        for expected in ("Potential Patient Con", "With Patient", "JONES^MARY", "Page^Single", "PAGE157"):
            if expected not in text:
                fail("'%s' is not in the printed list:\n%s" % (expected, text))
        # Cancel: no capture, the worklist page stays.
        button(screen_map, "Patient Conflict List", "Cancel")
        mount.wait_until(run, folder, "the conflict list to close", lambda: not run.xdotool(
            "search", "--onlyvisible", "--name", "^Patient Conflict List$", check=False))
        screen_map.wait("the worklist page", lambda entries: any(
            e["kind"] == "buttons" and mount.is_main(e["title"]) and e["text"] == "Capture Images" for e in entries))
    finally:
        if run and run.process.poll() is None:
            run.process.kill()
            run.process.wait(10)
        if cups:
            cups.close()
        display.close()
        if not os.environ.get("QM_KEEP"):
            shutil.rmtree(base, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
