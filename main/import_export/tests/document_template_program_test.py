#!/usr/bin/env python3
"""A document template spawned through the real QuillmossKRM under Xvfb,
driven with xdotool as an operator would: a "Report.DOC" template in
<data root>/Bin/DocumentTemplates and a test word processor named by the
settings, IMPORT of a 3500 x 2000 CR written by pydicom, a later start with
/DISPLAY of its study, and on the retrieved-images page "Image Operations",
"Document Template" and "Report" clicked. The word processor records its
arguments (the document, "/m", "OrvaneAutoRun"); the working folder then
holds the document, "Item1.BMP" (1750 wide: large images are reduced) and
"Item1.DAT", whose lines are checked.

  document_template_program_test.py <QuillmossKRM> <source root>

The program's map of its self-drawn lists (QUILLMOSS_WINDOW_MAP) gives the
commands by caption. With QM_PICTURE_ON_FAILURE_DIR set, a wait that fails
leaves its picture there. A missing Xvfb, xdotool, ImageMagick or a Python
with pydicom fails the test under CI and skips it (exit 77) elsewhere."""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = sys.argv[2]
sys.path.insert(0, os.path.join(SOURCE, "main", "app", "tests"))
import import_test  # noqa: E402  (IMPORT through the command line)
import smoke_test  # noqa: E402  (the program, display and window map helpers)

fail = smoke_test.fail
CONFIGURATION = os.path.join(SOURCE, "main", "configuration", "tests", "data", "configuration_files.py")
WRITER = os.path.join(SOURCE, "main", "import_export", "tests", "data", "write_export_sources.py")
STUDY = "1.2.826.0.1.3680043.9.7777.78.1"
SOP = "1.2.826.0.1.3680043.9.7777.78.1.1"


def prepare(program, display, base, python):
    root = smoke_test.first_start(program, display, base, None)
    templates = os.path.join(root, "Bin", "DocumentTemplates")
    os.makedirs(templates)
    with open(os.path.join(templates, "Report.DOC"), "w") as f:
        f.write("report template\n")
    # The word processor: its folder and arguments, one a line, written whole.
    argv = os.path.join(base, "argv.txt")
    word = os.path.join(base, "word", "WINWORD.EXE")
    os.makedirs(os.path.dirname(word))
    with open(word, "w") as f:
        f.write('#!/bin/sh\n{ pwd; for a in "$@"; do echo "$a"; done; } > %s.part && mv %s.part %s\n' %
                (argv, argv, argv))
    os.chmod(word, 0o755)
    configs = os.path.join(root, "Configs")
    computer = glob.glob(os.path.join(configs, "*_Configuration.CFG"))[0]
    spec = os.path.join(base, "spec.json")
    # The set-up done; documents in the working folder, large images reduced.
    with open(spec, "w") as f:
        json.dump({"values": {"48": 1, "49": 1, "215": 1, "216": word, "218": 1}}, f)
    subprocess.run([sys.executable, CONFIGURATION, "make", "computer", computer, spec], check=True)
    files = os.path.join(base, "files")
    os.makedirs(files)
    made = subprocess.run([python, WRITER, "cr12", os.path.join(files, "wide.dcm"), "sop=" + SOP, "study=" + STUDY,
                           "name=Moss^Quill", "id=QM-78", "sex=F", "birth=19800214", "width=3500", "height=2000"],
                          capture_output=True, text=True)
    if made.returncode != 0:
        fail("writing the image: " + made.stderr)
    return root, files, argv, word


def wait_file(run, path, what, timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path):
            return
        if run.process.poll() is not None:
            fail("the program ended (exit code %d) waiting for %s" % (run.process.returncode, what))
        time.sleep(0.2)
    fail("no %s within %d s" % (what, timeout))


def check_document(argv, word):
    with open(argv) as f:
        args = f.read().splitlines()
    if len(args) != 4 or args[2:] != ["/m", "OrvaneAutoRun"]:
        fail("the word processor was started with %r" % args)
    document = args[1]
    folder = os.path.dirname(document)
    if os.path.basename(document) != "Report.DOC" or \
            not folder.endswith("/Orvane/QuillmossKRM/KRMDocumentTemplateWIP"):
        fail("the document is %r" % document)
    if args[0] != os.path.dirname(word):
        fail("the word processor ran in %r" % args[0])
    names = sorted(os.listdir(folder))
    if names != ["Item1.BMP", "Item1.DAT", "Report.DOC"]:
        fail("the working folder holds %r" % names)
    with open(document) as f:
        if f.read() != "report template\n":
            fail("the document is not a copy of the template")
    shown = subprocess.run(["identify", "-format", "%m %w %h", os.path.join(folder, "Item1.BMP")],
                           capture_output=True, text=True, check=True).stdout.split()
    if shown[0] not in ("BMP", "BMP3") or shown[1:] != ["1750", "1000"]:
        fail("Item1.BMP is %r" % shown)
    with open(os.path.join(folder, "Item1.DAT"), encoding="latin-1") as f:
        lines = f.read().split("\n")
    if lines[-1] != "" or len(lines) != 14:
        fail("Item1.DAT has the lines %r" % lines)
    expected = {0: "Version 2.0", 1: "Quill", 2: "Moss", 6: "CR", 7: "CR", 8: "Original", 9: "February 14, 1980",
                10: "F", 11: "January 02, 2024"}
    for index, text in expected.items():
        if lines[index] != text:
            fail("line %d of Item1.DAT is %r, not %r" % (index + 1, lines[index], text))
    # The patient ID twice, as the site's ID masking shows it.
    if not lines[3] or lines[3] != lines[4]:
        fail("the ID lines of Item1.DAT are %r and %r" % (lines[3], lines[4]))


def main():
    program = sys.argv[1]
    python = import_test.python_with_pydicom()
    for tool, present in [(t, shutil.which(t)) for t in ("Xvfb", "xdotool", "import", "identify")] + \
            [("a Python with pydicom", python)]:
        if not present:
            if os.environ.get("CI") == "true":
                fail(tool + " is missing")
            print("SKIP: %s is missing" % tool)
            return smoke_test.SKIP
    display = smoke_test.Display()
    base = tempfile.mkdtemp(prefix="quillmoss-document-template-")
    run = None
    try:
        try:
            root, files, argv, word = prepare(program, display, base, python)
            env = smoke_test.environment_for(base, display, root)
            env["QUILLMOSS_WINDOW_MAP"] = os.path.join(base, "window.map")
            run = smoke_test.Program(program, display, env)
            window = run.wait_window("^RIZadiriv")
            answer = import_test.run_import(program, env, [files, "*.dcm", "TRUE", "FALSE"],
                                            os.path.join(base, "result.txt"))
            if answer != os.path.join(files, "wide.dcm") + " - Imported":
                fail("IMPORT answered %r" % answer)
            handed = subprocess.run([program, "/DISPLAY", STUDY], env=env, capture_output=True, timeout=60)
            if handed.returncode != 0:
                fail("the start with DISPLAY ended with %d" % handed.returncode)
            screen_map = smoke_test.WindowMap(run, env["QUILLMOSS_WINDOW_MAP"], base)
            screen_map.wait("the study's image on the retrieved-images page", lambda entries: any(
                e["kind"] in ("thumbnails", "tiles") and e["title"].startswith("RIZadiriv") for e in entries) and any(
                e["kind"] == "commands" and e["text"] == "Image Operations" for e in entries))
            # A click that only closed a sub-list the pop-up opened under the
            # pointer is given again.
            for attempt in range(3):
                if not screen_map.has_command("Document Template"):
                    screen_map.command("Image Operations")
                screen_map.command("Document Template")
                if screen_map.poll(lambda entries: any(e["kind"] == "commands" and e["text"] == "Report"
                                                       for e in entries), 15):
                    break
            screen_map.command("Report")
            wait_file(run, argv, "start of the word processor")
            check_document(argv, word)
            run.xdotool("windowfocus", "--sync", window, check=False)
        except SystemExit as failure:
            if failure.code and run:
                print("program log:\n" + run.log_tail())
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
